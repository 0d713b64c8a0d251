#pragma once
// The conversions of a Read: made fresh before every run from the read's recipe, they turn
// the bytes an instrument sent into one value or into the first elements of an array. Each
// takes exactly the bytes received and converts only what they hold: a value cut off by the
// end of the answer is not invented.

#include <cstdint>
#include <string>
#include <string_view>

namespace vork {

class TValue;
class TValueArray;

class TSingleReadMechanics {
public:
  virtual ~TSingleReadMechanics() = default;
  // Converts received into value; false when it held no whole value (value unchanged).
  // Text the value cannot take raises the value's error.
  virtual bool Convert(std::string_view received, TValue& value) = 0;
};

class TSingleReadMechanicsASCII : public TSingleReadMechanics {
public:
  TSingleReadMechanicsASCII(std::int32_t termChar, bool clean) : ATermChar(termChar), DoCleanString(clean) {}
  bool Convert(std::string_view received, TValue& value) override;

  std::int32_t ATermChar; // the device's first read terminator, 0 for none
  bool DoCleanString;
};

class TSingleReadMechanicsBinary : public TSingleReadMechanics {
public:
  // bytesPerValue 1..4; blockHeader: skip an IEEE 488.2 definite-length block header.
  TSingleReadMechanicsBinary(bool leftToRight, std::int32_t bytesPerValue, bool blockHeader = false);
  bool Convert(std::string_view received, TValue& value) override;
  // The data part of received (without the block header when it is recognised).
  std::string_view Data(std::string_view received) const;
  // The word of value i of data, which must hold it.
  std::uint32_t Word(std::string_view data, std::int32_t i) const;

  bool ALeftToRight;
  std::int32_t Abytepervalue;
  bool ABlockHeader;
};

class TArrayReadMechanics {
public:
  virtual ~TArrayReadMechanics() = default;
  // Converts received into elements 0.. of values, at most count of them; returns how many
  // were set. Elements after them keep their values.
  virtual std::int32_t Convert(std::string_view received, TValueArray& values, std::int32_t count) = 0;
  virtual void SetWhitespaceDelimiter(bool /*flag*/) {}
};

class TArrayReadMechanicsASCII : public TArrayReadMechanics {
public:
  TArrayReadMechanicsASCII(std::int32_t termChar, std::string delimiter, bool clean)
      : ATermChar(termChar), PDelimiter(std::move(delimiter)), DoCleanString(clean) {}
  std::int32_t Convert(std::string_view received, TValueArray& values, std::int32_t count) override;
  void SetWhitespaceDelimiter(bool flag) override { WSDelimiter = flag; }

  std::int32_t ATermChar; // kept for the description; the separators do the work
  std::string PDelimiter;
  bool DoCleanString;
  bool WSDelimiter = true;
};

class TArrayReadMechanicsBinary : public TArrayReadMechanics {
public:
  TArrayReadMechanicsBinary(bool leftToRight, std::int32_t bytesPerValue, bool blockHeader = false)
      : Element(leftToRight, bytesPerValue, blockHeader) {}
  std::int32_t Convert(std::string_view received, TValueArray& values, std::int32_t count) override;

  TSingleReadMechanicsBinary Element;
};

} // namespace vork
