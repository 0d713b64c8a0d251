/*
 * Streams little-endian records to a temporary file beside the target and, on Commit, flushes,
 * syncs, closes and renames it over the target. Every Write method goes through Put, which opens
 * the temporary file on first use, so Open runs once per writer unless Commit has already run. A
 * writer destroyed while the file is still open closes it and unlinks the temporary name. ObjectId
 * numbers objects from 100 in the order they are first asked for.
 */
#include "stream/WriteFile.h"

#include "base/Cp1252.h"
#include "base/Errors.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vork {

TWriteFile::TWriteFile(std::string fileName, bool blockMode)
    : FFileName(std::move(fileName)), FBlockMode(blockMode) {}

TWriteFile::~TWriteFile() {
  if (FFile) {
    std::fclose(FFile);
    ::unlink(FTempName.c_str());
  }
}

void TWriteFile::Open() {
  FTempName = FFileName + ".XXXXXX";
  // mkstemp replaces the six X's in place, so it needs a writable NUL-terminated copy; FTempName
  // takes the real name afterwards.
  std::vector<char> name(FTempName.begin(), FTempName.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0)
    throw EStreamError("Cannot create file \"" + PathText(FFileName) + "\". " + std::strerror(errno));
  FTempName = name.data();
  // Keep the permissions of the file being replaced; a new file gets the usual ones.
  struct stat st {};
  // The mask keeps the permission and setuid, setgid and sticky bits and drops the file-type bits;
  // when stat fails, as for a file not yet there, 0644 is used.
  const mode_t mode = ::stat(FFileName.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
  ::fchmod(fd, mode);
  FFile = ::fdopen(fd, "wb");
  if (!FFile) {
    // errno is saved before close and unlink can change it.
    const int err = errno;
    ::close(fd);
    ::unlink(FTempName.c_str());
    throw EStreamError("Cannot create file \"" + PathText(FFileName) + "\". " + std::strerror(err));
  }
}

void TWriteFile::Put(const void* bytes, std::size_t count) {
  if (!FFile) Open();
  // A count of 0 skips fwrite, so an empty string body or icon writes nothing but still opens the
  // file.
  if (count && std::fwrite(bytes, 1, count, FFile) != count) throw EWriteError(std::strerror(errno));
}

void TWriteFile::WriteInt32(std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  // Lowest byte first on any host: 0x01020304 is written 04 03 02 01, and -1 is written FF FF FF
  // FF.
  const std::uint8_t b[4] = {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
                             static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)};
  Put(b, 4);
}

void TWriteFile::WriteFloat32(float value) {
  std::uint32_t u;
  static_assert(sizeof u == sizeof value);
  // The bit pattern is copied, not converted: 1.0f becomes 0x3F800000 and is written 00 00 80 3F.
  std::memcpy(&u, &value, 4);
  WriteInt32(static_cast<std::int32_t>(u));
}

void TWriteFile::WriteByte(std::uint8_t value) { Put(&value, 1); }

void TWriteFile::WriteString(const std::string& text) {
  // The length counts the terminating zero: "ab" writes 3, then 'a', 'b', 0.
  WriteInt32(static_cast<std::int32_t>(text.size() + 1));
  Put(text.data(), text.size());
  WriteByte(0);
}

void TWriteFile::WriteIcon(const std::vector<std::uint8_t>& png) {
  WriteInt32(static_cast<std::int32_t>(png.size()));
  Put(png.data(), png.size());
}

void TWriteFile::WriteComponent(const TComponentProps& component) {
  const std::string json = component.ToJson();
  WriteInt32(static_cast<std::int32_t>(json.size()));
  Put(json.data(), json.size());
}

std::int32_t TWriteFile::ObjectId(const void* object) {
  // The candidate id is computed before insertion, so the first object gets 100 and the second
  // 101; a repeated request keeps the stored id.
  auto [it, added] = FObjectIds.try_emplace(object, static_cast<std::int32_t>(100 + FObjectIds.size()));
  return it->second;
}

void TWriteFile::Commit() {
  if (!FFile) Open(); // an empty record still makes a file
  std::FILE* f = FFile;
  // Clearing FFile first means the destructor neither closes the stream again nor unlinks the name
  // once it has been renamed.
  FFile = nullptr;
  const bool flushed = std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
  // The errno of a failed flush or fsync is kept before fclose can overwrite it; when those
  // succeed, fclose's errno is reported.
  const int err = errno;
  const bool closed = std::fclose(f) == 0;
  if (!flushed || !closed) {
    ::unlink(FTempName.c_str());
    throw EWriteError(std::strerror(flushed ? errno : err));
  }
  if (::rename(FTempName.c_str(), FFileName.c_str()) != 0) {
    const int e = errno;
    ::unlink(FTempName.c_str());
    throw EWriteError(std::strerror(e));
  }
}

} // namespace vork
