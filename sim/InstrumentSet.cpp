#include "InstrumentSet.h"

#include "GpibBus.h"
#include "Instrument.h"

#include <yaml-cpp/yaml.h>

#include <cctype>
#include <memory>

namespace vork::sim {

namespace {

std::string Text(const YAML::Node& node, const std::string& fallback = "") {
  if (!node || node.IsNull())
    return fallback;
  if (!node.IsScalar())
    throw ESimConfigError("expected a text value");
  return node.as<std::string>();
}

template <typename Number>
Number NumberOf(const YAML::Node& node, Number fallback, const char* what) {
  if (!node || node.IsNull())
    return fallback;
  try {
    return node.as<Number>();
  } catch (const YAML::Exception&) {
    throw ESimConfigError(std::string("not a number: ") + what);
  }
}

std::uint8_t ByteOf(const YAML::Node& node, std::uint8_t fallback, const char* what) {
  const int v = NumberOf<int>(node, fallback, what);
  if (v < 0 || v > 255)
    throw ESimConfigError(std::string("not a byte (0..255): ") + what);
  return static_cast<std::uint8_t>(v);
}

void ReadEom(const YAML::Node& eom, TDeviceDef& def) {
  if (!eom)
    return;
  // The GPIB terminators; a definition that only names another interface keeps the defaults.
  for (const char* key : {"GPIB INSTR", "GPIB"}) {
    if (const YAML::Node gpib = eom[key]) {
      def.QueryTerm = Text(gpib["q"], def.QueryTerm);
      def.ReplyTerm = Text(gpib["r"], def.ReplyTerm);
      return;
    }
  }
}

void ReadError(const YAML::Node& error, TDeviceDef& def) {
  if (!error)
    return;
  if (error.IsScalar()) {
    def.CommandError = def.QueryError = error.as<std::string>();
    return;
  }
  def.CommandError = Text(error["command_error"]);
  def.QueryError = Text(error["query_error"], def.CommandError);
}

void ReadDialogue(const YAML::Node& d, TDeviceDef& def) {
  TDialogueDef dialogue;
  dialogue.Q = Text(d["q"]);
  dialogue.R = Text(d["r"]);
  if (const YAML::Node own = d["vork"]) {
    dialogue.DelayMs = NumberOf<int>(own["delay"], -1, "delay");
    dialogue.SetStatus = ByteOf(own["status"], 0, "status");
    if (const YAML::Node block = own["block"]) {
      TBlockDef b;
      b.Size = NumberOf<std::size_t>(block["size"], 0, "block size");
      b.Pattern = Text(block["pattern"], "ramp");
      if (b.Pattern != "ramp" && b.Pattern != "zeros" && b.Pattern != "text")
        throw ESimConfigError("unknown block pattern: " + b.Pattern);
      dialogue.Block = b;
    }
  }
  def.Dialogues.push_back(std::move(dialogue));
}

void ReadProperty(const std::string& name, const YAML::Node& p, TDeviceDef& def) {
  TPropertyDef prop;
  prop.Name = name;
  prop.Default = Text(p["default"]);
  if (const YAML::Node getter = p["getter"]) {
    prop.GetterQ = Text(getter["q"]);
    prop.GetterR = Text(getter["r"]);
  }
  if (const YAML::Node setter = p["setter"]) {
    prop.SetterQ = Text(setter["q"]);
    prop.SetterR = Text(setter["r"]);
    prop.SetterE = Text(setter["e"]);
  }
  if (const YAML::Node specs = p["specs"]) {
    prop.Type = Text(specs["type"]);
    if (specs["min"])
      prop.Min = NumberOf<double>(specs["min"], 0, "min");
    if (specs["max"])
      prop.Max = NumberOf<double>(specs["max"], 0, "max");
    if (const YAML::Node valid = specs["valid"])
      for (const auto& v : valid)
        prop.Valid.push_back(Text(v));
  }
  def.Properties.push_back(std::move(prop));
}

void ReadOwn(const YAML::Node& own, TDeviceDef& def) {
  if (!own)
    return;
  def.DelayMs = NumberOf<int>(own["delay"], 0, "delay");
  def.Silent = NumberOf<bool>(own["silent"], false, "silent");
  def.Status = ByteOf(own["status"], 0, "status");
  def.SrqMask = ByteOf(own["srq_mask"], def.SrqMask, "srq_mask");
  def.PollClears = ByteOf(own["poll_clears"], def.PollClears, "poll_clears");
  def.MessageAvailable = ByteOf(own["message_available"], 0, "message_available");
  def.ClearResetsStatus = NumberOf<bool>(own["clear_resets_status"], true, "clear_resets_status");
  def.ParallelPollLine = NumberOf<int>(own["ppoll_line"], 0, "ppoll_line");
  def.OnTrigger = Text(own["on_trigger"]);
  def.Seed = NumberOf<std::uint32_t>(own["seed"], 1, "seed");
  if (const YAML::Node counters = own["counters"])
    for (const auto& c : counters)
      def.Counters[c.first.as<std::string>()] = {
          NumberOf<long long>(c.second["start"], 0, "counter start"),
          NumberOf<long long>(c.second["step"], 1, "counter step")};
  if (const YAML::Node noise = own["noise"])
    for (const auto& n : noise)
      def.Noise[n.first.as<std::string>()] = {NumberOf<double>(n.second["mean"], 0, "noise mean"),
                                              NumberOf<double>(n.second["sd"], 0, "noise sd")};
}

TDeviceDef ReadDevice(const std::string& name, const YAML::Node& d) {
  TDeviceDef def;
  def.Name = name;
  ReadEom(d["eom"], def);
  ReadError(d["error"], def);
  if (const YAML::Node dialogues = d["dialogues"])
    for (const auto& item : dialogues)
      ReadDialogue(item, def);
  if (const YAML::Node props = d["properties"])
    for (const auto& p : props)
      ReadProperty(p.first.as<std::string>(), p.second, def);
  ReadOwn(d["vork"], def);
  return def;
}

int ParseInt(const std::string& s) {
  if (s.empty() || s.size() > 4)
    throw ESimConfigError("bad number in resource name: " + s);
  int v = 0;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c)))
      throw ESimConfigError("bad number in resource name: " + s);
    v = v * 10 + (c - '0');
  }
  return v;
}

} // namespace

TResource ParseResourceName(const std::string& name) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t sep = name.find("::", start);
    parts.push_back(name.substr(start, sep == std::string::npos ? std::string::npos : sep - start));
    if (sep == std::string::npos)
      break;
    start = sep + 2;
  }
  TResource r;
  r.Name = name;
  if (parts.size() < 2 || parts.back() != "INSTR")
    throw ESimConfigError("unsupported resource: " + name);
  if (parts[0].rfind("GPIB", 0) == 0 && (parts.size() == 3 || parts.size() == 4)) {
    r.Interface = "GPIB";
    r.Board = parts[0].size() > 4 ? ParseInt(parts[0].substr(4)) : 0;
    r.Primary = ParseInt(parts[1]);
    if (parts.size() == 4)
      r.Secondary = ParseInt(parts[2]);
    if (r.Primary > 30 || r.Secondary > 30)
      throw ESimConfigError("GPIB address out of range: " + name);
    return r;
  }
  if (parts[0].rfind("ASRL", 0) == 0 && parts.size() == 2) {
    r.Interface = "ASRL";
    r.Board = ParseInt(parts[0].substr(4));
    return r;
  }
  throw ESimConfigError("unsupported resource: " + name);
}

TInstrumentSet TInstrumentSet::FromFile(const std::string& path) {
  try {
    return FromText(YAML::Dump(YAML::LoadFile(path)));
  } catch (const YAML::Exception& e) {
    throw ESimConfigError(path + ": " + e.what());
  }
}

TInstrumentSet TInstrumentSet::FromText(const std::string& text) {
  TInstrumentSet set;
  try {
    const YAML::Node root = YAML::Load(text);
    if (!root.IsMap())
      throw ESimConfigError("an instrument file is a mapping with devices and resources");
    if (const YAML::Node devices = root["devices"])
      for (const auto& d : devices) {
        const std::string name = d.first.as<std::string>();
        set.ADevices[name] = ReadDevice(name, d.second);
      }
    if (const YAML::Node resources = root["resources"])
      for (const auto& r : resources) {
        TResource res = ParseResourceName(r.first.as<std::string>());
        res.Device = Text(r.second["device"]);
        if (!set.ADevices.count(res.Device))
          throw ESimConfigError("resource " + res.Name + " names an unknown device: " + res.Device);
        set.AResources.push_back(std::move(res));
      }
  } catch (const YAML::Exception& e) {
    throw ESimConfigError(e.what());
  }
  return set;
}

int TInstrumentSet::AttachTo(TGpibBus& bus, int board) const {
  int n = 0;
  for (const auto& r : AResources) {
    if (r.Interface != "GPIB" || r.Board != board)
      continue;
    bus.Attach(r.Primary, std::make_shared<TInstrument>(ADevices.at(r.Device)));
    ++n;
  }
  return n;
}

} // namespace vork::sim
