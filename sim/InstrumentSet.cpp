/*
 * Reads an instrument file written in YAML into device definitions and resources, checks them, and
 * makes linked instruments from them. FromText reads every device first, through ReadDevice and
 * its helpers, and then parses each resource name, binds the resource to a device and reads its
 * own links. Once all resources are known, CheckLinks walks the links from each one. DefinitionFor
 * gives each resource a copy of its device with the interface's terminators and the resource's
 * links. Instantiate and AttachTo build on DefinitionFor, and every problem found is reported as
 * ESimConfigError.
 */
#include "InstrumentSet.h"

#include "GpibBus.h"
#include "Instrument.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace vork::sim {

namespace {

// An absent or null node yields the fallback, and a sequence or mapping throws instead of being
// turned into text.
std::string Text(const YAML::Node& node, const std::string& fallback = "") {
  if (!node || node.IsNull())
    return fallback;
  if (!node.IsScalar())
    throw ESimConfigError("expected a text value");
  return node.as<std::string>();
}

// Conversion is left to yaml-cpp, and its failure becomes an ESimConfigError that names the field.
// An absent or null node yields the fallback.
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

// The value is read as an int before narrowing, so 256 or -1 is refused by the range check instead
// of wrapping into a byte.
std::uint8_t ByteOf(const YAML::Node& node, std::uint8_t fallback, const char* what) {
  const int v = NumberOf<int>(node, fallback, what);
  if (v < 0 || v > 255)
    throw ESimConfigError(std::string("not a byte (0..255): ") + what);
  return static_cast<std::uint8_t>(v);
}

void ReadEom(const YAML::Node& eom, TDeviceDef& def) {
  if (!eom)
    return;
  if (!eom.IsMap())
    throw ESimConfigError("eom is a mapping of interfaces to terminators");
  for (const auto& entry : eom) {
    // Each entry starts from TEom's defaults, so an entry that names only r keeps the default
    // query terminator.
    TEom e;
    e.Q = Text(entry.second["q"], e.Q);
    e.R = Text(entry.second["r"], e.R);
    def.InterfaceEom[entry.first.as<std::string>()] = e;
  }
  // The GPIB terminators; a definition that only names another interface keeps the defaults.
  for (const char* key : {"GPIB INSTR", "GPIB"}) {
    // "GPIB INSTR" is tried before "GPIB", so when both are present the first one sets the
    // terminators.
    if (auto it = def.InterfaceEom.find(key); it != def.InterfaceEom.end()) {
      def.QueryTerm = it->second.Q;
      def.ReplyTerm = it->second.R;
      return;
    }
  }
}

TRemoteMode ModeOf(const YAML::Node& node) {
  const std::string mode = Text(node);
  // A missing mode key reads as empty text and means no mode; any other unknown word throws.
  if (mode.empty())
    return TRemoteMode::None;
  if (mode == "remote")
    return TRemoteMode::Remote;
  if (mode == "local")
    return TRemoteMode::Local;
  if (mode == "lockout")
    return TRemoteMode::Lockout;
  throw ESimConfigError("unknown mode (remote, local or lockout): " + mode);
}

// The parameters each model takes (see LinkValue in Instrument.cpp).
const std::map<std::string, std::vector<std::string>>& Models() {
  // A function-local static, built once on first use.
  static const std::map<std::string, std::vector<std::string>> models = {
      {"linear", {"gain", "offset"}}, {"resistor", {"ohms"}}, {"diode", {"is", "n", "vt"}}};
  return models;
}

void ReadLinks(const YAML::Node& links, std::map<std::string, TLinkDef>& out) {
  if (!links)
    return;
  if (!links.IsMap())
    throw ESimConfigError("links is a mapping of names to links");
  for (const auto& l : links) {
    const std::string name = l.first.as<std::string>();
    if (!l.second.IsMap())
      throw ESimConfigError("link " + name + " is a mapping");
    TLinkDef link;
    // Apart from source, property, model and noise, every key is taken as a number and kept as a
    // model parameter. For example, ohms: 5 under the linear model is refused below.
    for (const auto& item : l.second) {
      const std::string key = item.first.as<std::string>();
      if (key == "source")
        link.Source = Text(item.second);
      else if (key == "property")
        link.Property = Text(item.second);
      else if (key == "model")
        link.Model = Text(item.second);
      else if (key == "noise")
        link.Noise = Text(item.second);
      else
        link.Parameters[key] = NumberOf<double>(item.second, 0, key.c_str());
    }
    // The model is checked before source and property, so a link that names no model at all fails
    // here as an unknown model.
    auto model = Models().find(link.Model);
    if (model == Models().end())
      throw ESimConfigError("link " + name + ": unknown model (linear, resistor, diode): " + link.Model);
    for (const auto& p : link.Parameters)
      if (std::find(model->second.begin(), model->second.end(), p.first) == model->second.end())
        throw ESimConfigError("link " + name + ": the " + link.Model + " model has no parameter " + p.first);
    if (link.Source.empty() || link.Property.empty())
      throw ESimConfigError("link " + name + " names no source or no property");
    // A resistor of zero ohms is refused at load time, whatever model the link names.
    if (auto ohms = link.Parameters.find("ohms"); ohms != link.Parameters.end() && ohms->second == 0)
      throw ESimConfigError("link " + name + ": a resistor of 0 ohms");
    out[name] = link;
  }
}

// A plain scalar sets both error replies. In the mapping form, query_error falls back to
// command_error, so {command_error: E} gives E for both.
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
  // Delay and cut are -1 when absent, which keeps a missing key apart from an explicit 0.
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
    if (const YAML::Node binary = own["binary"]) {
      TBinaryDef b;
      b.Size = NumberOf<int>(binary["size"], 4, "binary size");
      if (b.Size < 1 || b.Size > 4)
        throw ESimConfigError("binary size is 1 to 4 bytes");
      const std::string order = Text(binary["order"], "big");
      if (order != "big" && order != "little")
        throw ESimConfigError("binary order is big or little: " + order);
      b.BigEndian = order == "big";
      dialogue.Binary = b;
    }
    dialogue.Cut = NumberOf<int>(own["cut"], -1, "cut");
    // The word endless and a numeric 0 both store 0, and any negative count is refused.
    if (const YAML::Node repeat = own["repeat"]) {
      if (repeat.IsScalar() && repeat.as<std::string>() == "endless")
        dialogue.Repeat = 0;
      else
        dialogue.Repeat = NumberOf<int>(repeat, 1, "repeat");
      if (dialogue.Repeat < 0)
        throw ESimConfigError("repeat is a count or endless");
    }
    dialogue.Mode = ModeOf(own["mode"]);
    dialogue.HangUp = NumberOf<bool>(own["hang_up"], false, "hang_up");
  }
  def.Dialogues.push_back(std::move(dialogue));
}

// Properties keep the file's order in def.Properties, and the instrument indexes its values by
// that order.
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
    // Min and Max are assigned only when their key is present, so their defaults stand when the
    // key is left out.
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
  def.Busy = NumberOf<bool>(own["busy"], false, "busy");
  def.Status = ByteOf(own["status"], 0, "status");
  // srq_mask and poll_clears fall back to the values TDeviceDef already holds. The other keys fall
  // back to the constants written here, for example seed 1, so an instrument's randomness repeats
  // from run to run unless a seed is given.
  def.SrqMask = ByteOf(own["srq_mask"], def.SrqMask, "srq_mask");
  def.PollClears = ByteOf(own["poll_clears"], def.PollClears, "poll_clears");
  def.MessageAvailable = ByteOf(own["message_available"], 0, "message_available");
  def.ClearResetsStatus = NumberOf<bool>(own["clear_resets_status"], true, "clear_resets_status");
  def.ParallelPollLine = NumberOf<int>(own["ppoll_line"], 0, "ppoll_line");
  def.OnTrigger = Text(own["on_trigger"]);
  def.Seed = NumberOf<std::uint32_t>(own["seed"], 1, "seed");
  // A counter without start begins at 0 and steps by 1, and a noise without mean or sd has 0 for
  // each.
  if (const YAML::Node counters = own["counters"])
    for (const auto& c : counters)
      def.Counters[c.first.as<std::string>()] = {
          NumberOf<long long>(c.second["start"], 0, "counter start"),
          NumberOf<long long>(c.second["step"], 1, "counter step")};
  if (const YAML::Node noise = own["noise"])
    for (const auto& n : noise)
      def.Noise[n.first.as<std::string>()] = {NumberOf<double>(n.second["mean"], 0, "noise mean"),
                                              NumberOf<double>(n.second["sd"], 0, "noise sd")};
  // Accepts either a single mapping or a sequence of them. An every or count of 0 is allowed, and
  // negative values throw.
  if (const YAML::Node unsolicited = own["unsolicited"]) {
    const auto read = [&](const YAML::Node& u) {
      TUnsolicitedDef def1;
      def1.Text = Text(u["text"]);
      def1.EveryMs = NumberOf<int>(u["every"], 0, "unsolicited every");
      def1.Count = NumberOf<int>(u["count"], 0, "unsolicited count");
      if (def1.EveryMs < 0 || def1.Count < 0)
        throw ESimConfigError("unsolicited every and count are not negative");
      def.Unsolicited.push_back(def1);
    };
    if (unsolicited.IsSequence())
      for (const auto& u : unsolicited)
        read(u);
    else
      read(unsolicited);
  }
  ReadLinks(own["links"], def.Links);
}

// Every section is optional. Device-level links are read last, inside ReadOwn.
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

// Allows at most four digits, so the value stays at or below 9999 and cannot overflow. An empty
// string throws, so for example a resource named ASRL::INSTR is refused.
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

// Follows the links from resource to resource; a link back to a resource on the path is a
// cycle, which would make a reading wait on itself.
static void CheckLinks(const TInstrumentSet& set, const TResource& r, std::vector<std::string>& path) {
  // The path holds the resources on the current chain. If A links to B and B links to A, the path
  // [A, B] meets A again and throws.
  if (std::find(path.begin(), path.end(), r.Name) != path.end())
    throw ESimConfigError("links form a cycle through " + r.Name);
  path.push_back(r.Name);
  // DefinitionFor merges the resource's own links, so those are followed as well.
  const TDeviceDef def = set.DefinitionFor(r);
  for (const auto& [name, link] : def.Links) {
    const TResource* source = nullptr;
    // Resource names are unique, because FromText refuses duplicates, so at most one resource
    // matches.
    for (const auto& other : set.Resources())
      if (other.Name == link.Source)
        source = &other;
    if (!source)
      throw ESimConfigError(r.Name + ": link " + name + " names an unknown resource: " + link.Source);
    // The property is looked for in the source's device definition.
    const TDeviceDef& sourceDef = set.Devices().at(source->Device);
    bool found = false;
    for (const auto& p : sourceDef.Properties)
      found = found || p.Name == link.Property;
    if (!found)
      throw ESimConfigError(r.Name + ": link " + name + ": " + link.Source + " has no property " + link.Property);
    // The noise name is looked up in the linking device's own noise table, not the source's.
    if (!link.Noise.empty() && !def.Noise.count(link.Noise))
      throw ESimConfigError(r.Name + ": link " + name + " names an unknown noise: " + link.Noise);
    CheckLinks(set, *source, path);
  }
  // Popping the name lets two links reach the same resource without a cycle. With A→B, A→C and
  // B→C, C is visited twice and nothing throws.
  path.pop_back();
}

// Splits the name on "::". For example, TCPIP0::localhost::5025::SOCKET gives board 0, host
// localhost and port 5025, and GPIB0::12::INSTR gives board 0 and primary address 12.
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
  // rfind(x, 0) == 0 is a prefix test. A bare TCPIP prefix means board 0.
  if (parts[0].rfind("TCPIP", 0) == 0 && parts.size() == 4 && parts.back() == "SOCKET") {
    r.Interface = "TCPIP";
    r.Board = parts[0].size() > 5 ? ParseInt(parts[0].substr(5)) : 0;
    r.Host = parts[1];
    if (r.Host.empty())
      throw ESimConfigError("no host in resource: " + name);
    // Five digits at most, each checked, and then the range check. So 99999 parses but is refused,
    // and 50x5 throws.
    if (parts[2].empty() || parts[2].size() > 5)
      throw ESimConfigError("bad port in resource: " + name);
    r.Port = 0;
    for (char c : parts[2]) {
      if (!std::isdigit(static_cast<unsigned char>(c)))
        throw ESimConfigError("bad port in resource: " + name);
      r.Port = r.Port * 10 + (c - '0');
    }
    if (r.Port > 65535)
      throw ESimConfigError("port out of range: " + name);
    return r;
  }
  // Every form except the TCPIP socket ends in INSTR.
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
  // The vendor, product, serial and interface fields are only checked to be non-empty; none of
  // them is stored.
  if (parts[0].rfind("USB", 0) == 0 && (parts.size() == 5 || parts.size() == 6)) {
    // USB<board>::<vendor>::<product>::<serial>[::<interface>]::INSTR, a USB-TMC instrument.
    r.Interface = "USB";
    r.Board = parts[0].size() > 3 ? ParseInt(parts[0].substr(3)) : 0;
    for (std::size_t i = 1; i + 1 < parts.size(); ++i)
      if (parts[i].empty())
        throw ESimConfigError("empty field in resource: " + name);
    return r;
  }
  if (parts[0].rfind("ASRL", 0) == 0 && parts.size() == 2) {
    r.Interface = "ASRL";
    // ASRL requires a number, so ASRL1::INSTR gives board 1.
    r.Board = ParseInt(parts[0].substr(4));
    return r;
  }
  throw ESimConfigError("unsupported resource: " + name);
}

TInstrumentSet TInstrumentSet::FromFile(const std::string& path) {
  try {
    // The loaded document is dumped back to text so that files and strings go through the same
    // FromText path. Every error is prefixed with the file's path.
    return FromText(YAML::Dump(YAML::LoadFile(path)));
  } catch (const YAML::Exception& e) {
    throw ESimConfigError(path + ": " + e.what());
  } catch (const ESimConfigError& e) {
    throw ESimConfigError(path + ": " + e.what());
  }
}

TInstrumentSet TInstrumentSet::FromText(const std::string& text) {
  TInstrumentSet set;
  try {
    const YAML::Node root = YAML::Load(text);
    if (!root.IsMap())
      throw ESimConfigError("an instrument file is a mapping with devices and resources");
    // All devices are read before any resource, so a resource may name a device defined after it.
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
        for (const auto& other : set.AResources)
          if (other.Name == res.Name)
            throw ESimConfigError("resource named twice: " + res.Name);
        if (const YAML::Node own = r.second["vork"])
          ReadLinks(own["links"], res.Links);
        set.AResources.push_back(std::move(res));
      }
    // Links are checked only after every resource is read, so a link may name a resource that
    // appears later in the file.
    for (const auto& r : set.AResources) {
      std::vector<std::string> path;
      CheckLinks(set, r, path);
    }
  } catch (const YAML::Exception& e) {
    throw ESimConfigError(e.what());
  }
  return set;
}

TDeviceDef TInstrumentSet::DefinitionFor(const TResource& resource) const {
  TDeviceDef def = ADevices.at(resource.Device);
  // GPIB gets no key, so it keeps the terminators ReadEom chose. A serial resource whose device
  // names only "GPIB INSTR" gets the TEom defaults, not the GPIB terminators.
  const char* key = resource.Interface == "ASRL"    ? "ASRL INSTR"
                    : resource.Interface == "TCPIP" ? "TCPIP SOCKET"
                    : resource.Interface == "USB"   ? "USB INSTR"
                                                    : nullptr;
  if (key) {
    // A definition that does not name this interface keeps the default terminators.
    auto it = def.InterfaceEom.find(key);
    const TEom eom = it == def.InterfaceEom.end() ? TEom{} : it->second;
    def.QueryTerm = eom.Q;
    def.ReplyTerm = eom.R;
  }
  // A resource link replaces a device link of the same name.
  for (const auto& [name, link] : resource.Links)
    def.Links[name] = link;
  return def;
}

TInstruments TInstrumentSet::Instantiate() const {
  TInstruments out;
  // All instruments are made before any link is set, because a link may point to a resource that
  // comes later. CheckLinks has already ensured that each source exists.
  for (const auto& r : AResources)
    out[r.Name] = std::make_shared<TInstrument>(DefinitionFor(r));
  for (const auto& r : AResources)
    for (const auto& [name, link] : out[r.Name]->Definition().Links)
      out[r.Name]->Link(name, out.at(link.Source));
  return out;
}

// Attaches only the GPIB resources on the given board, at their primary address. It returns how
// many were attached and needs instruments made from this set, since at throws on a missing name.
int TInstrumentSet::AttachTo(TGpibBus& bus, int board, const TInstruments& instruments) const {
  int n = 0;
  for (const auto& r : AResources) {
    if (r.Interface != "GPIB" || r.Board != board)
      continue;
    bus.Attach(r.Primary, instruments.at(r.Name));
    ++n;
  }
  return n;
}

int TInstrumentSet::AttachTo(TGpibBus& bus, int board) const {
  // Makes new instruments on each call, so they are not shared with a server given its own.
  return AttachTo(bus, board, Instantiate());
}

} // namespace vork::sim
