/*
 * Reads the program's binary files from memory. The bytes come either from FromBytes or from one
 * Load of the whole file on the first call to Remaining. Every Read* takes its bytes through Take
 * at the cursor FPos. Numbers are little-endian, and length-prefixed values check their count
 * against the bytes left before copying.
 */
#include "stream/ReadFile.h"

#include "base/Cp1252.h"
#include "base/Errors.h"
#include "stream/VORKVersion.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vork {

TReadFile::TReadFile(std::string fileName) : FFileName(std::move(fileName)) {}

TReadFile TReadFile::FromBytes(std::string bytes, std::string name) {
  TReadFile r(std::move(name));
  r.FBytes = std::move(bytes);
  return r;
}

void TReadFile::Load() {
  // Bytes handed to FromBytes, or loaded before, are never read from disk again.
  if (FBytes) return;
  // Plain system calls: every failure (a folder, a file that vanished, an I/O error) has an
  // errno to name, and none of them can escape as anything but the stream error.
  const auto fail = [this](int error) {
    throw EStreamError("Cannot open file \"" + PathText(FFileName) + "\". " + std::strerror(error));
  };
  const int fd = ::open(FFileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail(errno);
  struct TCloser {
    int Fd;
    ~TCloser() { ::close(Fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) fail(errno);
  if (S_ISDIR(st.st_mode)) fail(EISDIR);
  std::string bytes;
  // Only a regular file's size is meaningful for reserving; other kinds just grow as they are
  // read.
  if (S_ISREG(st.st_mode)) bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      // A read interrupted by a signal is retried rather than reported.
      if (errno == EINTR) continue;
      fail(errno);
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  FBytes = std::move(bytes);
}

std::size_t TReadFile::Remaining() {
  Load();
  return FBytes->size() - FPos;
}

void TReadFile::Take(void* out, std::size_t count) {
  if (Remaining() < count) {
    // The cursor moves to the end, so every later read fails too and AtEnd reports true.
    FPos = FBytes->size();
    throw EReadError(kStreamReadError);
  }
  std::memcpy(out, FBytes->data() + FPos, count);
  FPos += count;
}

void TReadFile::ReadInt32(std::int32_t& value) {
  std::uint8_t b[4];
  Take(b, 4);
  // Little-endian: bytes 01 00 00 00 read as 1, and FF FF FF FF as -1.
  value = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                                    static_cast<std::uint32_t>(b[2]) << 16 |
                                    static_cast<std::uint32_t>(b[3]) << 24);
}

std::int32_t TReadFile::ReadInt32() {
  std::int32_t v;
  ReadInt32(v);
  return v;
}

void TReadFile::ReadFloat32(float& value) {
  const auto u = static_cast<std::uint32_t>(ReadInt32());
  // The 32 bits are reused as the float's bit pattern, not converted as a number.
  std::memcpy(&value, &u, 4);
}

float TReadFile::ReadFloat32() {
  float v;
  ReadFloat32(v);
  return v;
}

void TReadFile::ReadByte(std::uint8_t& value) { Take(&value, 1); }

std::uint8_t TReadFile::ReadByte() {
  std::uint8_t v;
  ReadByte(v);
  return v;
}

void TReadFile::ReadString(std::string& text) {
  std::int32_t n;
  try {
    ReadInt32(n);
  } catch (const EReadError&) {
    // A short count is reported as EFilerError, the same as a count that is too large.
    throw EFilerError("Error reading string");
  }
  if (n <= 0) {
    text.clear();
    return;
  }
  // Refuse a count larger than the file before allocating anything for it.
  if (static_cast<std::size_t>(n) > Remaining()) {
    FPos = FBytes->size();
    throw EFilerError("Error reading string");
  }
  const char* p = FBytes->data() + FPos;
  // The text stops at the first NUL within the n bytes, but the cursor still moves all n: "ab\0cd"
  // with n = 5 gives "ab".
  text.assign(p, strnlen(p, static_cast<std::size_t>(n)));
  FPos += static_cast<std::size_t>(n);
}

std::string TReadFile::ReadString() {
  std::string s;
  ReadString(s);
  return s;
}

void TReadFile::ReadIcon(std::vector<std::uint8_t>& png) {
  const std::int32_t n = ReadInt32();
  if (n < 0 || static_cast<std::size_t>(n) > Remaining()) throw EReadError(kStreamReadError);
  png.assign(FBytes->begin() + static_cast<std::ptrdiff_t>(FPos),
             FBytes->begin() + static_cast<std::ptrdiff_t>(FPos) + n);
  FPos += static_cast<std::size_t>(n);
}

TComponentProps TReadFile::ReadComponent() {
  const std::int32_t n = ReadInt32();
  if (n < 0 || static_cast<std::size_t>(n) > Remaining()) throw EReadError(kStreamReadError);
  std::string_view json(FBytes->data() + FPos, static_cast<std::size_t>(n));
  FPos += static_cast<std::size_t>(n);
  // The cursor has already moved past the record. So an empty record gives empty properties
  // without parsing, and a failed parse still leaves the cursor after the record.
  if (n == 0) return {};
  return TComponentProps::FromJson(json);
}

void TReadFile::SetVersion(const std::string& text) {
  VersionText = Trim(text);
  Version = text.empty() ? 0 : VORKVersion.LookUp(VersionText);
}

} // namespace vork
