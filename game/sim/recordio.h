// Little-endian field writers and readers for the flight's stored records.
//
// A record's stored layout is written once, as a function template that
// names its fields in stored order:
//
//   template <class V, class R> void Layout(V& v, R& r) {
//       v.field(r.serial); v.field(r.status); v.spare(1); ...
//   }
//
// and used with RecordWriter (R const), RecordReader (R mutable) and
// RecordCounter (the stored size, at compile time). Integers of any width and
// arrays of them are stored low byte first; spare bytes are written as 0 and
// skipped when read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// The position and bounds of a writer or reader: once a field does not fit,
// nothing more is moved and ok() stays false.
class RecordCursor {
public:
    size_t size() const { return at_; }
    bool ok() const { return ok_; }

protected:
    explicit RecordCursor(size_t limit) : limit_(limit) {}
    bool room(size_t n);

    size_t limit_;
    size_t at_ = 0;
    bool ok_ = true;
};

class RecordWriter : public RecordCursor {
public:
    RecordWriter(uint8_t* out, size_t size) : RecordCursor(size), out_(out) {}

    template <class T>
    void field(const T& value) {
        static_assert(std::is_integral_v<T>);
        if (!room(sizeof(T))) return;
        const auto bits = static_cast<std::make_unsigned_t<T>>(value);
        for (size_t i = 0; i < sizeof(T); ++i) out_[at_++] = static_cast<uint8_t>(bits >> (8 * i));
    }
    template <class T, size_t N>
    void field(const T (&values)[N]) {
        for (const T& v : values) field(v);
    }
    void spare(size_t n);

private:
    uint8_t* out_;
};

class RecordReader : public RecordCursor {
public:
    RecordReader(const uint8_t* in, size_t size) : RecordCursor(size), in_(in) {}

    template <class T>
    void field(T& value) {
        static_assert(std::is_integral_v<T>);
        if (!room(sizeof(T))) return;
        std::make_unsigned_t<T> bits = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            bits = static_cast<std::make_unsigned_t<T>>(bits | (std::make_unsigned_t<T>(in_[at_++]) << (8 * i)));
        value = static_cast<T>(bits);
    }
    template <class T, size_t N>
    void field(T (&values)[N]) {
        for (T& v : values) field(v);
    }
    void spare(size_t n);

private:
    const uint8_t* in_;
};

// Counts the stored bytes of a layout; usable in constant expressions.
class RecordCounter {
public:
    template <class T>
    constexpr void field(const T&) {
        at_ += sizeof(T);
    }
    template <class T, size_t N>
    constexpr void field(const T (&values)[N]) {
        for (const T& v : values) field(v);
    }
    constexpr void spare(size_t n) { at_ += n; }
    constexpr size_t size() const { return at_; }

private:
    size_t at_ = 0;
};

// The whole-record forms, for a `layout` callable as layout(visitor, record)
// (a lambda over the record's Layout function).

// The stored size of records of type R.
template <class R, class Layout>
constexpr size_t StoredSizeOf(Layout layout) {
    RecordCounter counter;
    R record{};
    layout(counter, record);
    return counter.size();
}

// Writes the stored form; false, with nothing written, when `size` is below
// the stored size.
template <class R, class Layout>
bool WriteLaidOut(const R& record, uint8_t* out, size_t size, Layout layout) {
    if (out == nullptr || size < StoredSizeOf<R>(layout)) return false;
    RecordWriter writer(out, size);
    layout(writer, record);
    return writer.ok();
}

// Reads a stored record and keeps it only when the record's Validate accepts
// it; false, with `record` untouched, otherwise.
template <class R, class Layout>
bool ReadLaidOut(const uint8_t* in, size_t size, R& record, Layout layout) {
    if (in == nullptr || size < StoredSizeOf<R>(layout)) return false;
    R read{};
    RecordReader reader(in, size);
    layout(reader, read);
    if (!reader.ok() || !Validate(read)) return false;
    record = read;
    return true;
}
