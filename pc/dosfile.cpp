#include "pc/dosfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "pc/dos.h"
#include "pc/dosscan.h"

namespace pc {

File::~File() {
    if (fd >= 0) ::close(fd);
}

namespace {

struct OpenMode {
    char kind = 0;  // 'r', 'w' or 'a'
    bool update = false;
    bool writes() const { return kind != 'r' || update; }
};

// "r", "w" or "a", then any of 'b', 't' and one '+'.
bool parseMode(const char* text, OpenMode& mode) {
    if (text == nullptr || (text[0] != 'r' && text[0] != 'w' && text[0] != 'a')) return false;
    mode.kind = text[0];
    for (const char* p = text + 1; *p != '\0'; ++p) {
        if (*p == '+' && !mode.update) mode.update = true;
        else if (*p != 'b' && *p != 't') return false;
    }
    return true;
}

// The host file of an open or a create; -1 when refused. A writing open
// that got this far is a call of the fault switch's.
int openHost(Dos& dos, const DosName& name, const OpenMode& mode) {
    int access = mode.update ? O_RDWR : (mode.kind == 'r' ? O_RDONLY : O_WRONLY);
    HostEntry entry;
    unsigned found = dos.lookup(name, entry);
    if (found == 0) {
        if (entry.isDir || (mode.writes() && (dos.attributes(name, entry) & A_RDONLY) != 0)) return -1;
        if (mode.writes() && dos.faults(name.drive, DosFault::OpenWrite)) return -1;
        int flags = access | O_NOFOLLOW | O_CLOEXEC | (mode.kind == 'w' ? O_TRUNC : 0);
        if (mode.kind == 'w') ++dos.hostWrites;
        return ::open(entry.hostPath.c_str(), flags);
    }
    if (found != 2 || mode.kind == 'r') return -1;
    if (dos.faults(name.drive, DosFault::OpenWrite)) return -1;
    const std::string path = dos.newHostPath(name);
    dos.forgetNames(path);
    return ::open(path.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

// The stream when it is open and its drive's medium is in (after the
// critical-error handler had its say); a stream whose medium is out gets
// its error flag.
inline File* usable(Dos& dos, File* file, bool writing = false) {
    if (!dos.isOpen(file)) return nullptr;
    if (!dos.ready(file->drive, writing)) {
        file->error = true;
        return nullptr;
    }
    return file;
}

// The same for a read: a stream not open for reading gets its error flag.
inline File* readable(Dos& dos, File* file) {
    File* f = usable(dos, file);
    if (f != nullptr && !f->canRead) {
        f->error = true;
        return nullptr;
    }
    return f;
}

// The same for a character or text write, which the fault switch does not
// count: on a stopped drive the stream gets its error and nothing is written.
inline File* writable(Dos& dos, File* file) {
    File* f = usable(dos, file, true);
    if (f != nullptr && dos.stopped(f->drive)) {
        f->error = true;
        return nullptr;
    }
    return f;
}

// Reads from the host file at an offset: the bytes read, or -1.
long preadAll(const File& f, int64_t offset, uint8_t* data, size_t n) {
    size_t done = 0;
    while (done < n) {
        ssize_t r = ::pread(f.fd, data + done, n - done, static_cast<off_t>(offset + static_cast<int64_t>(done)));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        if (r == 0) break;
        done += static_cast<size_t>(r);
    }
    return static_cast<long>(done);
}

// Makes the stream's read-ahead hold the bytes at an offset, filling it
// anew from the offset when it does not hold them: how many of the `n`
// bytes it holds from there (what pread would give), or -1. A read that
// goes on from the read-ahead (it starts inside the block, at its end or a
// skip of at most the block's length past it) doubles its size (up to
// kReadAhead); any other starts it at the read's own size.
long fillAhead(const Dos& dos, File& f, int64_t offset, size_t n) {
    const int64_t length = static_cast<int64_t>(f.aheadLength);
    const int64_t end = f.aheadStart + length;
    const bool valid = f.aheadValid && f.aheadWrites == dos.hostWrites;
    // A read that reaches past the block asks the host again, also at the
    // end of the file: the file may have grown since.
    const bool holds = valid && offset >= f.aheadStart && offset + static_cast<int64_t>(n) <= end;
    if (!holds) {
        // A read buffer that lies in the block keeps its bytes.
        if (f.bufferLength > 0 && f.bufferData != f.buffer.data()) {
            f.buffer.assign(f.bufferData, f.bufferData + f.bufferLength);
            f.bufferData = f.buffer.data();
        }
        const bool goesOn = valid && offset >= f.aheadStart && offset <= end + length;
        const size_t size = goesOn ? std::min(kReadAhead, std::max(n, f.aheadLength * 2)) : n;
        f.ahead.resize(std::max(f.ahead.size(), size));
        const long r = preadAll(f, offset, f.ahead.data(), size);
        f.aheadValid = r >= 0;
        if (r < 0) return -1;
        f.aheadStart = offset;
        f.aheadLength = static_cast<size_t>(r);
        f.aheadWrites = dos.hostWrites;
    }
    return static_cast<long>(
        std::min(n, static_cast<size_t>(f.aheadStart + static_cast<int64_t>(f.aheadLength) - offset)));
}

// Whether the stream's reads go through its read-ahead.
bool readsAhead(const File& f, size_t n) { return !f.canWrite && n < kReadAhead; }

long hostRead(Dos& dos, File& f, int64_t offset, uint8_t* data, size_t n) {
    long done;
    if (readsAhead(f, n)) {
        done = fillAhead(dos, f, offset, n);
        if (done > 0) std::memcpy(data, f.ahead.data() + (offset - f.aheadStart), static_cast<size_t>(done));
    } else {
        done = preadAll(f, offset, data, n);
    }
    if (done < 0) return -1;
    dos.accountRead(f, offset, static_cast<size_t>(done));
    return done;
}

// Fills the read buffer at the stream's position with a host read of
// kStreamBuffer bytes: the bytes read, or -1. Out of the read-ahead the
// buffer is the block's own bytes.
long fillBuffer(Dos& dos, File& f) {
    f.bufferLength = 0;
    long r;
    if (readsAhead(f, kStreamBuffer)) {
        r = fillAhead(dos, f, f.pos, kStreamBuffer);
        if (r >= 0) {
            f.bufferData = f.ahead.data() + (f.pos - f.aheadStart);
            dos.accountRead(f, f.pos, static_cast<size_t>(r));
        }
    } else {
        f.buffer.resize(kStreamBuffer);
        f.bufferData = f.buffer.data();
        r = preadAll(f, f.pos, f.buffer.data(), kStreamBuffer);
        if (r >= 0) dos.accountRead(f, f.pos, static_cast<size_t>(r));
    }
    return r;
}

// Before a host read of a stream: true when the fault switch took its CD out
// and the critical-error handler did not see it back.
bool takesMedium(Dos& dos, const File& f) {
    return dos.faults(f.drive, DosFault::CdRead) && !dos.ready(f.drive);
}

// Reads at the stream's position through its buffer: the bytes read. The
// end of the file sets the end-of-file flag, a host error the error flag.
size_t readBytes(Dos& dos, File& f, void* data, size_t n) {
    uint8_t* out = static_cast<uint8_t*>(data);
    size_t done = 0;
    while (done < n) {
        int64_t bufferEnd = f.bufferStart + static_cast<int64_t>(f.bufferLength);
        if (f.pos >= f.bufferStart && f.pos < bufferEnd) {
            size_t k = std::min(n - done, static_cast<size_t>(bufferEnd - f.pos));
            std::memcpy(out + done, f.bufferData + (f.pos - f.bufferStart), k);
            done += k;
            f.pos += static_cast<int64_t>(k);
            continue;
        }
        size_t want = n - done;
        if (want >= kStreamBuffer) {
            long r = takesMedium(dos, f) ? -1 : hostRead(dos, f, f.pos, out + done, want);
            if (r < 0) {
                f.error = true;
                f.bufferLength = 0;
                break;
            }
            done += static_cast<size_t>(r);
            f.pos += r;
            if (static_cast<size_t>(r) < want) f.eof = true;
            break;
        }
        long r = takesMedium(dos, f) ? -1 : fillBuffer(dos, f);
        if (r < 0) {
            f.error = true;
            f.bufferLength = 0;
            break;
        }
        f.bufferStart = f.pos;
        f.bufferLength = static_cast<size_t>(r);
        if (r == 0) {
            f.eof = true;
            break;
        }
    }
    return done;
}

// Writes at the stream's position (at the end of the file for append): the
// bytes written; a failure sets the error flag.
size_t writeBytes(Dos& dos, File& f, const void* data, size_t n) {
    if (!f.canWrite) {
        f.error = true;
        return 0;
    }
    ++dos.hostWrites;
    struct stat st;
    if (f.append) {
        if (::fstat(f.fd, &st) != 0) {
            f.error = true;
            return 0;
        }
        f.pos = st.st_size;
    }
    f.bufferLength = 0;
    if (f.pos > kMaxFilePosition || n > static_cast<size_t>(kMaxFilePosition - f.pos)) {
        f.error = true;
        return 0;
    }
    const uint8_t* in = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < n) {
        ssize_t w = ::pwrite(f.fd, in + done, n - done, static_cast<off_t>(f.pos + static_cast<int64_t>(done)));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            f.error = true;
            break;
        }
        done += static_cast<size_t>(w);
    }
    f.pos += static_cast<int64_t>(done);
    return done;
}

// Whole items of `size` bytes in `bytes` (no division for single bytes).
size_t perItem(size_t bytes, size_t size) { return size == 1 ? bytes : bytes / size; }

class FileScan final : public ScanInput {
public:
    FileScan(Dos& dos, File& file) : dos_(dos), file_(file) {}
    int get() override {
        uint8_t b = 0;
        return readBytes(dos_, file_, &b, 1) == 1 ? b : -1;
    }
    void unget() override { --file_.pos; }

private:
    Dos& dos_;
    File& file_;
};

}  // namespace

// ------------------------------------------------------------------ open and close

File* fopen(const char* path, const char* mode) {
    Dos& dos = dosCall();
    OpenMode m;
    DosName name;
    if (!parseMode(mode, m) || dos.parse(path, name) != 0 || name.parts.empty()) return nullptr;
    if (!m.writes()) dos.faults(name.drive, DosFault::CdRead);  // may take the CD out: `ready` then answers
    if (!dos.ready(name.drive, m.writes())) return nullptr;
    if (m.writes() && dos.drive(name.drive)->kind == DriveKind::Cd) return nullptr;
    int fd = openHost(dos, name, m);
    if (fd < 0) return nullptr;
    auto file = std::make_unique<File>();
    file->fd = fd;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    file->drive = name.drive;
    file->canRead = m.kind == 'r' || m.update;
    file->canWrite = m.writes();
    file->append = m.kind == 'a';
    file->hostDev = static_cast<uint64_t>(st.st_dev);
    file->hostIno = static_cast<uint64_t>(st.st_ino);
    return dos.adopt(std::move(file));
}

int fclose(File* file) {
    Dos& dos = dosCall();
    if (!dos.isOpen(file)) return EOF;
    bool ready = dos.ready(file->drive, file->canWrite);
    if (dos.faults(file->drive, DosFault::Close)) ready = false;
    dos.release(file);
    return ready ? 0 : EOF;
}

// ------------------------------------------------------------------ blocks

size_t fread(void* buffer, size_t size, size_t count, File* file) {
    Dos& dos = dosCall();
    if (buffer == nullptr || size == 0 || count == 0) return 0;
    File* f = readable(dos, file);
    if (f == nullptr) return 0;
    size_t bytes = 0;
    if (__builtin_mul_overflow(size, count, &bytes)) {
        f->error = true;
        return 0;
    }
    // A read the buffer holds whole: the common case of small reads.
    const int64_t at = f->pos - f->bufferStart;
    if (at >= 0 && static_cast<uint64_t>(at) < f->bufferLength && bytes <= f->bufferLength - static_cast<size_t>(at)) {
        std::memcpy(buffer, f->bufferData + at, bytes);
        f->pos += static_cast<int64_t>(bytes);
        return count;
    }
    return perItem(readBytes(dos, *f, buffer, bytes), size);
}

size_t fwrite(const void* data, size_t size, size_t count, File* file) {
    Dos& dos = dosCall();
    if (data == nullptr || size == 0 || count == 0) return 0;
    File* f = usable(dos, file, true);
    if (f == nullptr) return 0;
    size_t bytes = 0;
    if (__builtin_mul_overflow(size, count, &bytes)) {
        f->error = true;
        return 0;
    }
    const bool wasStopped = dos.stopped(f->drive);
    if (dos.faults(f->drive, DosFault::Write)) {
        const size_t stored = wasStopped || !dos.faultKeepsHalf(f->drive) ? 0 : writeBytes(dos, *f, data, bytes / 2);
        f->error = true;
        return perItem(stored, size);
    }
    return perItem(writeBytes(dos, *f, data, bytes), size);
}

// ------------------------------------------------------------------ position and state

int fseek(File* file, long offset, int origin) {
    Dos& dos = dosCall();
    File* f = usable(dos, file);
    if (f == nullptr) return -1;
    int64_t base = 0;
    if (origin == SEEK_CUR) {
        base = f->pos;
    } else if (origin == SEEK_END) {
        struct stat st;
        if (::fstat(f->fd, &st) != 0) {
            f->error = true;
            return -1;
        }
        base = st.st_size;
    } else if (origin != SEEK_SET) {
        return -1;
    }
    if (offset < 0 ? offset < -base : offset > kMaxFilePosition - base) return -1;
    f->pos = base + offset;
    f->eof = false;
    f->bufferLength = 0;
    if (f->canRead) dos.accountSeek(*f, f->pos);
    return 0;
}

long ftell(File* file) {
    Dos& dos = dosCall();
    File* f = usable(dos, file);
    return f == nullptr ? -1L : static_cast<long>(f->pos);
}

int feof(File* file) {
    Dos& dos = dosCall();
    return dos.isOpen(file) && file->eof ? 1 : 0;
}

int ferror(File* file) {
    Dos& dos = dosCall();
    return dos.isOpen(file) && file->error ? 1 : 0;
}

void clearerr(File* file) {
    Dos& dos = dosCall();
    if (!dos.isOpen(file)) return;
    file->eof = false;
    file->error = false;
}

int fflush(File* file) {
    Dos& dos = dosCall();
    if (file == nullptr) return 0;  // every stream: writes are never held back
    return usable(dos, file, dos.isOpen(file) && file->canWrite) == nullptr ? EOF : 0;
}

// ------------------------------------------------------------------ characters and text

int fgetc(File* file) {
    Dos& dos = dosCall();
    File* f = readable(dos, file);
    if (f == nullptr) return EOF;
    uint8_t b = 0;
    return readBytes(dos, *f, &b, 1) == 1 ? b : EOF;
}

int fputc(int c, File* file) {
    Dos& dos = dosCall();
    File* f = writable(dos, file);
    uint8_t b = static_cast<uint8_t>(c);
    return f != nullptr && writeBytes(dos, *f, &b, 1) == 1 ? b : EOF;
}

char* fgets(char* buffer, int size, File* file) {
    Dos& dos = dosCall();
    if (buffer == nullptr || size <= 0) return nullptr;
    File* f = readable(dos, file);
    if (f == nullptr) return nullptr;
    int n = 0;
    while (n < size - 1) {
        uint8_t b = 0;
        if (readBytes(dos, *f, &b, 1) != 1) break;
        buffer[n++] = static_cast<char>(b);
        if (b == '\n') break;
    }
    buffer[n] = '\0';
    return (n == 0 && size > 1) || f->error ? nullptr : buffer;
}

int fputs(const char* text, File* file) {
    Dos& dos = dosCall();
    File* f = writable(dos, file);
    if (f == nullptr || text == nullptr) return EOF;
    size_t n = std::strlen(text);
    return writeBytes(dos, *f, text, n) == n ? 0 : EOF;
}

int vfprintf(File* file, const char* format, va_list args) {
    Dos& dos = dosCall();
    File* f = writable(dos, file);
    if (f == nullptr || format == nullptr) return -1;
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) return -1;
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    return writeBytes(dos, *f, text.data(), static_cast<size_t>(n)) == static_cast<size_t>(n) ? n : -1;
}

int fprintf(File* file, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = vfprintf(file, format, args);
    va_end(args);
    return n;
}

int fscanf(File* file, const char* format, ...) {
    Dos& dos = dosCall();
    File* f = readable(dos, file);
    if (f == nullptr) return EOF;
    FileScan input(dos, *f);
    va_list args;
    va_start(args, format);
    int n = scanFormatted(input, format, args);
    va_end(args);
    return n;
}

// ------------------------------------------------------------------ DOS

unsigned dosGetFileTime(File* file, unsigned* date, unsigned* time) {
    Dos& dos = dosCall();
    if (!dos.isOpen(file)) return 6;  // invalid handle
    File* f = usable(dos, file);
    struct stat st;
    if (f == nullptr) return 21;
    if (::fstat(f->fd, &st) != 0) return 5;
    uint16_t d = 0, t = 0;
    packDosTime(static_cast<int64_t>(st.st_mtime), d, t);
    if (date != nullptr) *date = d;
    if (time != nullptr) *time = t;
    return 0;
}

unsigned dosSetFileTime(File* file, unsigned date, unsigned time) {
    Dos& dos = dosCall();
    if (!dos.isOpen(file)) return 6;  // invalid handle
    File* f = usable(dos, file, true);
    if (f == nullptr) return 21;
    if (dos.drive(f->drive)->kind == DriveKind::Cd) return 5;
    // The inverse of packDosTime: fields as DOS packs them, local time.
    std::tm tm{};
    tm.tm_year = static_cast<int>((date >> 9) & 0x7F) + 80;
    tm.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
    tm.tm_mday = static_cast<int>(date & 0x1F);
    tm.tm_hour = static_cast<int>((time >> 11) & 0x1F);
    tm.tm_min = static_cast<int>((time >> 5) & 0x3F);
    tm.tm_sec = static_cast<int>(time & 0x1F) * 2;
    tm.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&tm);
    if (seconds == static_cast<std::time_t>(-1)) return 5;
    if (dos.faults(f->drive, DosFault::SetTime)) return 5;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = seconds;
    times[1].tv_nsec = 0;
    return ::futimens(f->fd, times) == 0 ? 0 : 5;
}

}  // namespace pc
