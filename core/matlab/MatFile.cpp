#include "matlab/MatFile.h"

#include <algorithm>
#include <matio.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace vork {

namespace {

// matio reports every refused file on stderr; the callers turn failures into messages.
void QuietLog(int /*level*/, char* /*message*/) {}

void InitMatio() {
  static std::once_flag once;
  std::call_once(once, [] { Mat_LogInitFunc("vork", QuietLog); });
}

mat_t* Mat(void* p) { return static_cast<mat_t*>(p); }

// Rows are the first dimension, columns every further one together (MATLAB's own view of an
// N-d array as a matrix). False when the product does not fit.
bool MatrixShape(const matvar_t& var, std::size_t& rows, std::size_t& columns) {
  if (var.rank < 1 || var.dims == nullptr) return false;
  rows = var.dims[0];
  columns = 1;
  for (int i = 1; i < var.rank; ++i)
    if (__builtin_mul_overflow(columns, var.dims[i], &columns)) return false;
  return true;
}

bool RealNumericClass(matio_classes c) {
  switch (c) {
  case MAT_C_DOUBLE:
  case MAT_C_SINGLE:
  case MAT_C_INT8:
  case MAT_C_UINT8:
  case MAT_C_INT16:
  case MAT_C_UINT16:
  case MAT_C_INT32:
  case MAT_C_UINT32:
  case MAT_C_INT64:
  case MAT_C_UINT64:
    return true;
  case MAT_C_EMPTY:
  case MAT_C_CELL:
  case MAT_C_STRUCT:
  case MAT_C_OBJECT:
  case MAT_C_CHAR:
  case MAT_C_SPARSE:
  case MAT_C_FUNCTION:
  case MAT_C_OPAQUE:
    return false;
  }
  return false;
}

template <typename Element>
void Widen(const void* data, std::size_t count, std::vector<double>& out) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  out.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    Element e;
    std::memcpy(&e, bytes + i * sizeof(Element), sizeof(Element));
    out[i] = static_cast<double>(e);
  }
}

// Converts the stored elements to doubles; false for a storage type that is not a real
// number or for fewer bytes than count elements need.
bool ToDoubles(const matvar_t& var, std::size_t count, std::vector<double>& out) {
  std::size_t width = 0;
  void (*widen)(const void*, std::size_t, std::vector<double>&) = nullptr;
  switch (var.data_type) {
  case MAT_T_DOUBLE: width = 8; widen = Widen<double>; break;
  case MAT_T_SINGLE: width = 4; widen = Widen<float>; break;
  case MAT_T_INT8: width = 1; widen = Widen<std::int8_t>; break;
  case MAT_T_UINT8: width = 1; widen = Widen<std::uint8_t>; break;
  case MAT_T_INT16: width = 2; widen = Widen<std::int16_t>; break;
  case MAT_T_UINT16: width = 2; widen = Widen<std::uint16_t>; break;
  case MAT_T_INT32: width = 4; widen = Widen<std::int32_t>; break;
  case MAT_T_UINT32: width = 4; widen = Widen<std::uint32_t>; break;
  case MAT_T_INT64: width = 8; widen = Widen<std::int64_t>; break;
  case MAT_T_UINT64: width = 8; widen = Widen<std::uint64_t>; break;
  default: return false; // matio's storage types: only these hold real numbers
  }
  std::size_t need = 0;
  if (__builtin_mul_overflow(count, width, &need) || var.data == nullptr || var.nbytes < need) return false;
  widen(var.data, count, out);
  return true;
}

struct TVarFree {
  void operator()(matvar_t* v) const { Mat_VarFree(v); }
};
using TVarPtr = std::unique_ptr<matvar_t, TVarFree>;

// Walks the top-level elements of a version 5 file (a 128-byte header, then elements of an
// 8-byte tag and their bytes) and tells whether the last one ends beyond the file.
bool LastElementCut(const std::string& fileName) {
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  std::uint8_t header[128];
  bool cut = false;
  if (::fstat(fd, &st) == 0 && ::pread(fd, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header)) {
    const bool swapped = header[126] == 'M' && header[127] == 'I';
    const auto size = static_cast<std::uint64_t>(st.st_size);
    std::uint64_t at = 128;
    std::uint8_t tag[8];
    while (at + 8 <= size && ::pread(fd, tag, 8, static_cast<off_t>(at)) == 8) {
      std::uint32_t type, bytes;
      std::memcpy(&type, tag, 4);
      std::memcpy(&bytes, tag + 4, 4);
      if (swapped) {
        type = __builtin_bswap32(type);
        bytes = __builtin_bswap32(bytes);
      }
      std::uint64_t end = at + 8 + bytes;
      if (type == MAT_T_MATRIX) end = (end + 7) & ~std::uint64_t{7}; // matrices are padded to 8 bytes
      if (at + 8 + bytes > size) {
        cut = true;
        break;
      }
      at = end;
    }
  }
  ::close(fd);
  return cut;
}

// In a version 5 file matio sizes the parts of a matrix (flags, dimensions, name, values)
// from their tags before reading them: a junk dimensions tag makes it allocate gigabytes.
// Each part of a top-level, uncompressed matrix must fit within its matrix. A matrix cut
// short by the end of the file is left to the reading, which gives no data for it.
bool MatrixPartsFit(int fd, std::uint64_t size, bool swapped) {
  std::uint64_t at = 128;
  std::uint8_t tag[8];
  auto read = [&](std::uint64_t where, std::uint32_t& type, std::uint32_t& bytes) {
    if (::pread(fd, tag, 8, static_cast<off_t>(where)) != 8) return false;
    std::memcpy(&type, tag, 4);
    std::memcpy(&bytes, tag + 4, 4);
    if (swapped) {
      type = __builtin_bswap32(type);
      bytes = __builtin_bswap32(bytes);
    }
    return true;
  };
  std::uint32_t type = 0, bytes = 0;
  while (at + 8 <= size && read(at, type, bytes)) {
    const std::uint64_t end = at + 8 + std::uint64_t{bytes};
    if (type == MAT_T_MATRIX) {
      const std::uint64_t limit = std::min(end, size);
      std::uint64_t part = at + 8;
      std::uint32_t partType = 0, partBytes = 0;
      while (part + 8 <= limit && read(part, partType, partBytes)) {
        // A small element keeps its length in the upper half of the type word and its
        // bytes in the tag itself.
        if (partType >> 16) {
          part += 8;
          continue;
        }
        if (part + 8 + std::uint64_t{partBytes} > end) return false;
        part += 8 + ((std::uint64_t{partBytes} + 7) & ~std::uint64_t{7});
      }
    }
    at = type == MAT_T_MATRIX ? ((end + 7) & ~std::uint64_t{7}) : end;
  }
  return true;
}

// Whatever does not carry a version 5 or 7.3 header, matio takes for a version 4 file and
// allocates and clears the sizes its matrix headers claim: a few bytes of junk cost
// gigabytes and seconds. Such a file is accepted only when each of its matrices (a header of
// five 32-bit words, the name, the values) fits within the file.
bool PlausibleMatFile(const std::string& fileName) {
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = false;
  std::uint8_t header[128];
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size >= 128 && ::pread(fd, header, 128, 0) == 128 &&
        ((header[126] == 'I' && header[127] == 'M') || (header[126] == 'M' && header[127] == 'I'))) {
      const unsigned version = header[126] == 'I' ? (header[124] | header[125] << 8) : (header[125] | header[124] << 8);
      ok = version == 0x0200 || (version == 0x0100 && MatrixPartsFit(fd, size, header[126] == 'M'));
    }
    if (!ok) {
      std::uint64_t at = 0;
      ok = size >= 20;
      while (ok && at + 20 <= size) {
        std::uint32_t w[5];
        ok = ::pread(fd, w, sizeof w, static_cast<off_t>(at)) == static_cast<ssize_t>(sizeof w);
        if (!ok) break;
        // The type word tells the byte order: thousands 0 little-endian, 1 big-endian.
        if (w[0] > 9999)
          for (auto& v : w) v = __builtin_bswap32(v);
        const std::uint32_t type = w[0];
        const std::uint32_t order = type / 1000, zero = type / 100 % 10, precision = type / 10 % 10, kind = type % 10;
        static const std::uint64_t widths[] = {8, 4, 4, 2, 2, 1};
        ok = order <= 4 && zero == 0 && precision <= 5 && kind <= 2 && w[3] <= 1 && w[4] >= 1 && w[4] <= 65536;
        if (!ok) break;
        std::uint64_t values = 0;
        ok = !__builtin_mul_overflow(std::uint64_t{w[1]} * w[2], widths[precision] * (w[3] ? 2 : 1), &values) &&
             values <= size;
        at += 20 + std::uint64_t{w[4]} + (ok ? values : 0);
        ok = ok && at <= size;
      }
    }
  }
  ::close(fd);
  return ok;
}

} // namespace

std::unique_ptr<TMatFile> TMatFile::Open(const std::string& fileName, TMatAccess access) {
  InitMatio();
  if (!PlausibleMatFile(fileName)) return nullptr;
  mat_t* mat = Mat_Open(fileName.c_str(), access == TMatAccess::Read ? MAT_ACC_RDONLY : MAT_ACC_RDWR);
  if (!mat) return nullptr;
  const bool cut = Mat_GetVersion(mat) == MAT_FT_MAT5 && LastElementCut(fileName);
  return std::unique_ptr<TMatFile>(new TMatFile(mat, cut));
}

TMatFile::~TMatFile() { Mat_Close(Mat(Pmat)); }

std::vector<std::string> TMatFile::Names() {
  std::vector<std::string> names;
  std::size_t n = 0;
  // The list belongs to the open file; matio frees it on close.
  char** dir = Mat_GetDir(Mat(Pmat), &n);
  if (!dir) return names;
  for (std::size_t i = 0; i < n; ++i)
    if (dir[i]) names.emplace_back(dir[i]);
  return names;
}

TMatMatrix TMatFile::ReadMatrix(const std::string& name, std::size_t maxElements) {
  TMatMatrix m;
  if (CutLast) {
    const std::vector<std::string> names = Names();
    if (!names.empty() && names.back() == name) return m;
  }
  TVarPtr info(Mat_VarReadInfo(Mat(Pmat), name.c_str()));
  if (!info) return m;
  if (info->class_type == MAT_C_EMPTY) {
    m.Status = TMatReadStatus::Empty;
    return m;
  }
  if (!RealNumericClass(info->class_type) || info->isComplex) {
    m.Status = TMatReadStatus::NotNumeric;
    return m;
  }
  std::size_t rows = 0, columns = 0, count = 0;
  if (!MatrixShape(*info, rows, columns) || __builtin_mul_overflow(rows, columns, &count)) {
    m.Status = TMatReadStatus::TooLarge;
    return m;
  }
  if (count == 0) {
    m.Status = TMatReadStatus::Empty;
    return m;
  }
  if (count > maxElements || rows > INT32_MAX || columns > INT32_MAX) {
    m.Status = TMatReadStatus::TooLarge;
    return m;
  }
  info.reset();
  TVarPtr var(Mat_VarRead(Mat(Pmat), name.c_str()));
  std::size_t r = 0, c = 0;
  // The second look must agree with the first: nothing read is trusted beyond its size.
  if (!var || !RealNumericClass(var->class_type) || var->isComplex || !MatrixShape(*var, r, c) || r != rows ||
      c != columns || !ToDoubles(*var, count, m.Values)) {
    m.Values.clear();
    return m;
  }
  m.Status = TMatReadStatus::Ok;
  m.Rows = rows;
  m.Columns = columns;
  return m;
}

namespace {

bool CopyBytes(int from, int to) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(to, buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      done += w;
    }
  }
}

bool SyncFile(const std::string& fileName) {
  const int fd = ::open(fileName.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

void SyncDirectoryOf(const std::string& fileName) {
  const auto slash = fileName.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : fileName.substr(0, slash));
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Adds the matrix to the open file, first deleting a variable of exactly this name.
bool PutMatrix(mat_t* mat, const std::string& name, const double* values, std::size_t columns, std::size_t rows,
               bool mayExist) {
  if (mayExist) {
    std::size_t n = 0;
    char** dir = Mat_GetDir(mat, &n);
    bool present = false;
    for (std::size_t i = 0; dir && i < n; ++i) present = present || (dir[i] && name == dir[i]);
    if (present && Mat_VarDelete(mat, name.c_str()) != 0) return false;
  }
  std::size_t dims[2] = {rows, columns};
  // matio only reads the values when told not to copy them.
  TVarPtr var(Mat_VarCreate(name.c_str(), MAT_C_DOUBLE, MAT_T_DOUBLE, 2, dims, const_cast<double*>(values),
                            MAT_F_DONT_COPY_DATA));
  return var && Mat_VarWrite(mat, var.get(), MAT_COMPRESSION_NONE) == 0;
}

} // namespace

bool WriteMatFileMatrix(const std::string& fileName, const std::string& name, const double* values,
                        std::size_t columns, std::size_t rows) {
  InitMatio();
  struct stat st {};
  const bool exists = ::stat(fileName.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return false;

  std::string temp = fileName + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, exists ? (st.st_mode & 07777) : 0644) == 0;
  if (ok && exists) {
    const int in = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    ok = in >= 0 && CopyBytes(in, fd);
    if (in >= 0) ::close(in);
  }
  ok = (::close(fd) == 0) && ok;

  if (ok) {
    mat_t* mat = exists ? (PlausibleMatFile(temp) ? Mat_Open(temp.c_str(), MAT_ACC_RDWR) : nullptr) : Mat_CreateVer(temp.c_str(), nullptr, MAT_FT_MAT5);
    ok = mat != nullptr;
    if (ok) {
      ok = PutMatrix(mat, name, values, columns, rows, exists);
      ok = Mat_Close(mat) == 0 && ok;
    }
  }
  ok = ok && SyncFile(temp) && ::rename(temp.c_str(), fileName.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  SyncDirectoryOf(fileName);
  return true;
}

bool IsMatLabName(const std::string& name) {
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (name.empty() || name.size() > 63 || !letter(name[0])) return false;
  for (char c : name)
    if (!letter(c) && !digit(c) && c != '_') return false;
  return true;
}

} // namespace vork
