/*
 * Reads or writes a whole host file as bytes, returning false with a message that names the path.
 */
#include "tools/lib/hostfile.h"

#include <fstream>
#include <iterator>

namespace tools {

bool ReadHostFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes, std::string& error) {
    std::error_code ec;
    // The error_code overload does not throw; if the check itself fails, the path counts as not a
    // directory and the open below reports it.
    if (std::filesystem::is_directory(path, ec)) {
        error = path.string() + ": is a directory";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path.string() + ": cannot open for reading";
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Only bad() is tested, because reaching end of file sets eof and fail as a matter of course.
    if (in.bad()) {
        error = path.string() + ": read error";
        return false;
    }
    return true;
}

bool WriteHostFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = path.string() + ": cannot open for writing";
        return false;
    }
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes, so failures that appear only at flush are caught by the check below.
    out.close();
    if (!out) {
        error = path.string() + ": write error";
        return false;
    }
    return true;
}

}  // namespace tools
