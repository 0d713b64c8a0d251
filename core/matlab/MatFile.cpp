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
#include <vector>
#include <zlib.h>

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

// Reads an element tag (type, byte count) in the file's byte order.
void DecodeTag(const std::uint8_t* tag, bool swapped, std::uint32_t& type, std::uint32_t& bytes) {
  std::memcpy(&type, tag, 4);
  std::memcpy(&bytes, tag + 4, 4);
  if (swapped) {
    type = __builtin_bswap32(type);
    bytes = __builtin_bswap32(bytes);
  }
}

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
      DecodeTag(tag, swapped, type, bytes);
      const std::uint64_t end = at + 8 + std::uint64_t{bytes};
      if (end > size) {
        cut = true;
        break;
      }
      at = end;
    }
  }
  ::close(fd);
  return cut;
}

// Whether each part of a matrix (flags, dimensions, name, values), read by `tagAt`, fits
// within the matrix that ends at `end`. `limit` is as far as the parts can be read.
// matio reads the first three (flags, dimensions, name) whatever the matrix claims: a matrix
// too short to hold them (a zero-length one, say) would have them taken from what follows,
// so `headParts` of them must lie within it; what the end of the file cuts is left to the
// reading.
template <class TagAt>
bool PartsWithin(std::uint64_t part, std::uint64_t limit, std::uint64_t end, TagAt tagAt, int headParts = 0) {
  std::uint32_t type = 0, bytes = 0;
  int seen = 0;
  for (; part + 8 <= limit && tagAt(part, type, bytes); ++seen) {
    // A small element keeps its length in the upper half of the type word and its bytes in
    // the tag itself.
    if (type >> 16) {
      part += 8;
      continue;
    }
    if (part + 8 + std::uint64_t{bytes} > end) return false;
    part += 8 + ((std::uint64_t{bytes} + 7) & ~std::uint64_t{7});
  }
  return seen >= headParts || limit < end;
}

// A compressed element inflated from end to end: its first `want` bytes are kept, the rest
// only counted. `whole` tells whether the stream ended properly (its checksum included).
struct TInflated {
  std::vector<std::uint8_t> Head;
  std::uint64_t Total = 0;
  bool Whole = false;
};

TInflated Inflate(int fd, std::uint64_t at, std::uint64_t bytes, std::size_t want) {
  TInflated result;
  result.Head.resize(want);
  std::vector<std::uint8_t> scratch(64 * 1024);
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return {};
  std::uint8_t in[16 * 1024];
  std::uint64_t read = 0;
  int rc = Z_OK;
  while (rc == Z_OK && read < bytes) {
    const auto chunk = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof in, bytes - read));
    const ssize_t n = ::pread(fd, in, chunk, static_cast<off_t>(at + read));
    if (n <= 0) break;
    read += static_cast<std::uint64_t>(n);
    z.next_in = in;
    z.avail_in = static_cast<uInt>(n);
    while (rc == Z_OK && z.avail_in > 0) {
      const bool head = result.Total < want;
      std::uint8_t* out = head ? result.Head.data() + result.Total : scratch.data();
      const std::size_t room = head ? want - static_cast<std::size_t>(result.Total) : scratch.size();
      z.next_out = out;
      z.avail_out = static_cast<uInt>(room);
      rc = inflate(&z, Z_NO_FLUSH);
      result.Total += room - z.avail_out;
      if (rc == Z_BUF_ERROR) rc = Z_OK; // no progress possible until more input comes
      if (rc == Z_OK && z.avail_out > 0 && z.avail_in == 0) break;
    }
  }
  result.Whole = rc == Z_STREAM_END;
  inflateEnd(&z);
  result.Head.resize(static_cast<std::size_t>(std::min<std::uint64_t>(result.Total, want)));
  return result;
}

// What matio reads of a matrix before its values: the tag, flags, dimensions, name and a
// structure's field names. Real ones take a few hundred bytes.
constexpr std::size_t kHeadBytes = 64 * 1024;

// The head of a matrix as matio reads it: the flags as a fixed 16 bytes (tag and two 32-bit
// words), the dimensions as 32-bit integers and the name as 8-bit characters, each either a
// full element or a small one packed in its tag. Every writer gives them so; anything else
// would have matio size a part from bytes that are not its tag. A cell, structure or object
// matrix holds one matrix (at least a tag) per element, and matio allocates room for every
// element as soon as it reads the dimensions: their product (times the fields of a
// structure) must fit within the matrix. `head` starts at the matrix tag; `matrixBytes` is
// what the tag claims. A head cut short by the end of the file is refused too: matio would
// read on into whatever follows.
// Where the matrices a cell or structure holds begin (relative to the matrix tag), and how
// many there are; none for other classes.
struct TContained {
  std::size_t At = 0;
  std::uint64_t Count = 0;
};

bool MatrixHeadFits(const std::uint8_t* head, std::size_t headSize, std::uint64_t matrixBytes, bool swapped,
                    TContained* contained = nullptr) {
  auto word = [&](std::size_t at, std::uint32_t& value) {
    if (at + 4 > headSize) return false;
    std::memcpy(&value, head + at, 4);
    if (swapped) value = __builtin_bswap32(value);
    return true;
  };
  const std::uint64_t end = 8 + matrixBytes;
  std::uint32_t type = 0, bytes = 0, flags = 0;
  if (!word(8, type) || !word(12, bytes) || !word(16, flags)) return false;
  if (type != MAT_T_UINT32 || bytes != 8 || end < 24) return false;
  // matio reads the elements of a function handle as the elements that follow it in the file,
  // sizing each from whatever it finds there; no data is imported from one anyway.
  if ((flags & 0xFF) == MAT_C_FUNCTION) return false;
  // A part of `kind`: its tag at `at`; gives its data's place and size and moves past it.
  auto part = [&](std::size_t& at, std::uint32_t kind, std::size_t& data, std::uint32_t& size) {
    std::uint32_t t = 0, n = 0;
    if (!word(at, t) || !word(at + 4, n)) return false;
    if (t >> 16) {
      if ((t & 0xFFFF) != kind || (t >> 16) > 4) return false;
      data = at + 4;
      size = t >> 16;
      at += 8;
    } else {
      if (t != kind || at + 8 + std::uint64_t{n} > end) return false;
      data = at + 8;
      size = n;
      at += 8 + ((std::size_t{n} + 7) & ~std::size_t{7});
    }
    return true;
  };
  std::size_t at = 24, data = 0;
  std::uint32_t size = 0;
  if (!part(at, MAT_T_INT32, data, size) || size < 4 || size % 4 != 0) return false;
  std::uint64_t elements = 1;
  for (std::uint32_t i = 0; i < size / 4; ++i) {
    std::uint32_t dim = 0;
    if (!word(data + 4 * std::size_t{i}, dim)) return false;
    if (dim != 0 && elements > matrixBytes / dim) elements = matrixBytes + 1;
    else elements *= dim;
  }
  if (!part(at, MAT_T_INT8, data, size)) return false;
  const std::uint32_t matrixClass = flags & 0xFF;
  if (matrixClass != MAT_C_CELL && matrixClass != MAT_C_STRUCT && matrixClass != MAT_C_OBJECT) return true;
  if (elements > matrixBytes / 8) return false;
  if (matrixClass == MAT_C_CELL) {
    if (contained) *contained = {at, elements};
    return true;
  }
  // A structure (an object after its class name) lists its fields: the length of one name,
  // then the names. Every field of every element is a matrix of its own.
  if (matrixClass == MAT_C_OBJECT && !part(at, MAT_T_INT8, data, size)) return false;
  std::uint32_t nameLength = 0;
  if (!part(at, MAT_T_INT32, data, size) || size != 4 || !word(data, nameLength)) return false;
  if (nameLength == 0 || !part(at, MAT_T_INT8, data, size)) return false;
  const std::uint64_t fields = size / nameLength;
  if (fields != 0 && elements > matrixBytes / 8 / fields) return false;
  if (contained) *contained = {at, elements * fields};
  return true;
}

// Cells and structures hold matrices of their own, which matio reads (and sizes) as it reads
// the outer one: each must pass the same checks, all the way down. `m` holds the whole matrix
// from its tag; a contained matrix of no bytes is an empty one.
bool ContainedMatricesFit(const std::uint8_t* m, std::size_t size, bool swapped, int depth) {
  std::uint32_t type = 0, bytes = 0;
  if (size < 8 || depth > 32) return false;
  DecodeTag(m, swapped, type, bytes);
  const std::uint64_t end = 8 + std::uint64_t{bytes};
  if (type != MAT_T_MATRIX || end > size) return false;
  TContained inner;
  if (!MatrixHeadFits(m, static_cast<std::size_t>(end), bytes, swapped, &inner)) return false;
  std::uint64_t at = inner.At;
  for (std::uint64_t i = 0; i < inner.Count; ++i) {
    if (at + 8 > end) return false;
    std::uint32_t innerType = 0, innerBytes = 0;
    DecodeTag(m + at, swapped, innerType, innerBytes);
    if (innerType != MAT_T_MATRIX || innerBytes % 8 != 0 || at + 8 + std::uint64_t{innerBytes} > end) return false;
    if (innerBytes != 0 && !ContainedMatricesFit(m + at, static_cast<std::size_t>(end - at), swapped, depth + 1))
      return false;
    at += 8 + std::uint64_t{innerBytes};
  }
  return true;
}

// A cell or structure is checked whole, in memory; larger ones than this are refused.
constexpr std::uint64_t kContainerBytes = 64 * 1024 * 1024;

// In a version 5 file matio sizes the parts of a matrix (flags, dimensions, name, values)
// from their tags before reading them: a junk dimensions or name tag makes it allocate
// gigabytes. Each part of a top-level matrix must fit within its matrix. A compressed
// matrix must inflate whole (checksum included) to at least what its inner tag claims, and
// its flags, dimensions and name must lie within the first 64 KB. A matrix cut short by the
// end of the file is left to the reading, which gives no data for it.
bool MatrixPartsFit(int fd, std::uint64_t size, bool swapped) {
  auto fileTag = [&](std::uint64_t where, std::uint32_t& type, std::uint32_t& bytes) {
    std::uint8_t tag[8];
    if (::pread(fd, tag, 8, static_cast<off_t>(where)) != 8) return false;
    DecodeTag(tag, swapped, type, bytes);
    return true;
  };
  std::uint64_t at = 128;
  std::uint32_t type = 0, bytes = 0;
  while (at + 8 <= size && fileTag(at, type, bytes)) {
    const std::uint64_t end = at + 8 + std::uint64_t{bytes};
    if (type == MAT_T_MATRIX) {
      // Every writer pads a matrix to whole 8-byte words and counts the padding in its size.
      // matio steps by the size as given: an odd one would have it find a matrix where this
      // walk sees none.
      if (bytes % 8 != 0) return false;
      if (!PartsWithin(at + 8, std::min(end, size), end, fileTag, 3)) return false;
      std::vector<std::uint8_t> head(static_cast<std::size_t>(std::min<std::uint64_t>(kHeadBytes, size - at)));
      const ssize_t got = ::pread(fd, head.data(), head.size(), static_cast<off_t>(at));
      TContained contained;
      if (got > 0 && !MatrixHeadFits(head.data(), static_cast<std::size_t>(got), bytes, swapped, &contained)) return false;
      if (contained.Count > 0) {
        if (end > size || end - at > kContainerBytes) return false;
        std::vector<std::uint8_t> whole(static_cast<std::size_t>(end - at));
        if (::pread(fd, whole.data(), whole.size(), static_cast<off_t>(at)) != static_cast<ssize_t>(whole.size()) ||
            !ContainedMatricesFit(whole.data(), whole.size(), swapped, 0))
          return false;
      }
    }
    if (type == MAT_T_COMPRESSED) {
      // matio reads a damaged or cut stream as far as it goes and takes what follows for
      // parts: only a whole one is read.
      const TInflated inflated = Inflate(fd, at + 8, std::min(end, size) - (at + 8), kHeadBytes);
      if (!inflated.Whole || inflated.Head.size() < 8) return false;
      std::uint32_t innerType = 0, innerBytes = 0;
      DecodeTag(inflated.Head.data(), swapped, innerType, innerBytes);
      const std::uint64_t innerEnd = 8 + std::uint64_t{innerBytes};
      if (innerType == MAT_T_MATRIX) {
        if (innerEnd > inflated.Total) return false;
        auto headTag = [&](std::uint64_t where, std::uint32_t& t, std::uint32_t& n) {
          if (where + 8 > inflated.Head.size()) return false;
          DecodeTag(inflated.Head.data() + where, swapped, t, n);
          return true;
        };
        const std::uint64_t headEnd = std::min<std::uint64_t>(innerEnd, inflated.Head.size());
        if (!PartsWithin(8, headEnd, innerEnd, headTag, 3)) return false;
        TContained contained;
        if (!MatrixHeadFits(inflated.Head.data(), inflated.Head.size(), innerBytes, swapped, &contained)) return false;
        if (contained.Count > 0) {
          if (innerEnd > kContainerBytes) return false;
          const TInflated whole = Inflate(fd, at + 8, std::min(end, size) - (at + 8), static_cast<std::size_t>(innerEnd));
          if (!whole.Whole || whole.Head.size() < innerEnd ||
              !ContainedMatricesFit(whole.Head.data(), whole.Head.size(), swapped, 0))
            return false;
        }
      }
    }
    at = end;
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
        // As matio does: a type word beyond 4052 is taken byte-swapped, and then its thousands
        // digit alone tells the order of the other four words (0 little-endian, 1 big-endian),
        // whether or not the type word itself was swapped.
        std::uint32_t type = w[0];
        if (type > 4052) type = __builtin_bswap32(type);
        const std::uint32_t order = type / 1000, zero = type / 100 % 10, precision = type / 10 % 10, kind = type % 10;
        ok = type <= 4052 && order <= 1 && zero == 0 && precision <= 5 && kind <= 2;
        if (!ok) break;
        if ((order == 1) != (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__))
          for (int i = 1; i < 5; ++i) w[i] = __builtin_bswap32(w[i]);
        static const std::uint64_t widths[] = {8, 4, 4, 2, 2, 1};
        ok = w[3] <= 1 && w[4] >= 1 && w[4] <= 65536;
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
