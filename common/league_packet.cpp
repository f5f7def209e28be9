/*
 * Writes and reads the league's signed packets: a header line with the kind, sender and signature,
 * then a JSON body. A reader calls OpenPacket first, then ParseStandings or ParseTable as the kind
 * says. OpenPacket decodes the signature without checking it, which is LeagueSignatureValid's work
 * on the body's bytes. Standings pass through an event reader and tables through a whole JSON
 * document, but both end in the checks of BodyReader, and both fill a local result that is handed
 * over only when every check has passed.
 */
#include "common/league_packet.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "common/league_config.h"
#include "common/player_scan.h"
#include "common/records.h"

namespace common {

namespace {

using nlohmann::json;

constexpr std::string_view kMagic = "FWLEAGUE";

// The same word stands in the header and in the body, where Heading compares the two; OpenPacket
// must know both words.
const char* KindName(PacketKind kind) { return kind == PacketKind::kTable ? "table" : "standings"; }

// Names travel as the bytes they are stored as (CP437): each byte is the
// JSON character of the same number, U+0000 to U+00FF, so nothing is
// translated on the way and every byte comes back as it left.
std::string BytesAsJsonText(std::string_view bytes) {
  // Bytes from 80 hex up become two bytes of UTF-8: 81 becomes C2 81, and E1 becomes C3 A1.
  std::string text;
  text.reserve(bytes.size() + 8);
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else {
      text += static_cast<char>(0xC0 | (c >> 6));
      text += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return text;
}

// The other way (the parser has checked that the text is UTF-8); false
// for a character above U+00FF.
bool JsonTextAsBytes(const std::string& text, std::string& bytes) {
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    bytes = text;
    return true;
  }
  bytes.clear();
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      bytes += static_cast<char>(c);
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size()) {
      bytes += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F));
      ++i;
    } else {
      // `bytes` may hold the first part of the text by now, so it is of no use after a false.
      return false;
    }
  }
  return true;
}

// A player entry of the standings as the reader met it: up to four values
// (a fifth and more are only counted), or not an array at all. Only the
// first value, the name, keeps its text.
struct RawField {
  // The kind tells which of the two numbers was set. A string's text is not kept here but, for the
  // name, in the entry.
  enum class Kind : uint8_t { kOther, kString, kInteger, kUnsigned } kind = Kind::kOther;
  int64_t integer = 0;
  uint64_t unsignedValue = 0;
};

struct RawEntry {
  RawField fields[4];
  std::string name;
  uint32_t count = 0;
  bool array = true;
};

// Standings are nearly all players, so their body is read in one pass of
// the library's event parser instead of as a document: the top fields go
// into a small document, each player entry straight into a RawEntry. Any
// other structure is kept as an empty placeholder, for the checks to name.
class StandingsReader {
 public:
  // "players" appears here only as an empty array, enough for the check of the field names; the
  // entries themselves are in `players`.
  json top = json::object();
  std::vector<RawEntry> players;
  bool notJson = false;
  size_t expectedPlayers = 0;  // room made at once (an entry is some 20 bytes or more)

  bool null() { return Scalar(json()); }
  bool boolean(bool value) { return Scalar(json(value)); }
  // The library reports negative whole numbers here and the others through number_unsigned, so a
  // score may arrive by either; RawInteger brings the two together.
  bool number_integer(int64_t value) {
    if (InEntry()) {
      RawField* field = NextField();
      if (field != nullptr) {
        field->kind = RawField::Kind::kInteger;
        field->integer = value;
      }
      return true;
    }
    return Scalar(json(value));
  }
  bool number_unsigned(uint64_t value) {
    if (InEntry()) {
      RawField* field = NextField();
      if (field != nullptr) {
        field->kind = RawField::Kind::kUnsigned;
        field->unsignedValue = value;
      }
      return true;
    }
    return Scalar(json(value));
  }
  // A fraction inside an entry is marked kOther by Scalar, and so is refused later as not a whole
  // number.
  bool number_float(double value, const std::string&) { return Scalar(json(value)); }
  bool string(std::string& value) {
    if (InEntry()) {
      RawField* field = NextField();
      if (field != nullptr) {
        // A string in a later position leaves just its kind, which is enough for the number checks
        // to refuse it.
        field->kind = RawField::Kind::kString;
        // (a copy: the parser keeps its buffer for the next string)
        if (field == &players.back().fields[0]) players.back().name = value;
      }
      return true;
    }
    return Scalar(json(std::move(value)));
  }
  bool binary(json::binary_t&) { return Scalar(json()); }
  bool key(std::string& name) {
    // Holds the top field's name until its value arrives and is stored under it.
    if (skip_ == 0 && depth_ == 1) key_ = std::move(name);
    return true;
  }
  bool start_object(size_t) {
    // Only the outermost object is entered. One met further in is foreign to the format and is
    // passed over.
    if (skip_ > 0 || depth_ != 0) return Skip(json::object());
    depth_ = 1;
    return true;
  }
  bool end_object() {
    // An end belongs to the innermost open container, so the skipped ones are counted down before
    // the depth moves.
    if (skip_ > 0) {
      --skip_;
    } else {
      --depth_;
    }
    return true;
  }
  bool start_array(size_t) {
    // For {"players":[["Ann",10,2,50]]} the depth goes 1, 2, 3 and back down to 0. A second
    // "players" field starts the list afresh, as a repeated top field replaces the earlier value.
    if (skip_ == 0 && depth_ == 1 && key_ == "players") {
      top["players"] = json::array();
      players.clear();
      players.reserve(expectedPlayers);
      depth_ = 2;
      return true;
    }
    if (skip_ == 0 && depth_ == 2) {
      players.emplace_back();
      depth_ = 3;
      return true;
    }
    return Skip(json::array());
  }
  bool end_array() {
    if (skip_ > 0) {
      --skip_;
    } else {
      --depth_;
    }
    return true;
  }
  // Returning false makes the parser stop here.
  bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&) {
    notJson = true;
    return false;
  }

 private:
  bool InEntry() const { return skip_ == 0 && depth_ == 3; }

  RawField* NextField() {
    // An entry must be open, which depth 3 assures. The pointer is for use at once: the next entry
    // added may move the whole list.
    RawEntry& entry = players.back();
    // The first value makes the count 1 and gets fields[0]; a fifth makes it 5 and gets no field,
    // so the entry later fails the test for exactly four.
    return entry.count++ < 4 ? &entry.fields[entry.count - 1] : nullptr;
  }

  // A value where the top fields are, or a stray one in the players list.
  bool Scalar(json value) {
    // A bare value as the whole body, such as 5, matches none of the depths below. It leaves `top`
    // empty, and the check of the fields then refuses it.
    if (skip_ > 0) return true;
    if (depth_ == 1) {
      top[key_] = std::move(value);
    } else if (depth_ == 2) {
      players.emplace_back().array = false;
    } else if (depth_ == 3) {
      RawField* field = NextField();
      if (field != nullptr) field->kind = RawField::Kind::kOther;
    }
    return true;
  }

  // A container where none belongs: its placeholder, and its contents
  // passed over.
  bool Skip(json placeholder) {
    // Just the outermost skipped container leaves a mark; those inside it only raise the count, so
    // that their ends balance.
    if (skip_ == 0) {
      if (depth_ == 0) {
        notJson = true;  // not an object at the top: no body of ours
      } else if (depth_ == 1) {
        top[key_] = std::move(placeholder);
      } else if (depth_ == 2) {
        players.emplace_back().array = false;
      } else if (depth_ == 3) {
        RawField* field = NextField();
        if (field != nullptr) field->kind = RawField::Kind::kOther;
      }
    }
    ++skip_;
    return true;
  }

  int depth_ = 0;  // 1 in the top object, 2 in the players, 3 in an entry
  // How many skipped containers are open. While it is above 0 the depth stands still and values
  // and names are ignored.
  int skip_ = 0;
  std::string key_;
};

// JsonTextAsBytes for a text no longer needed: plain ASCII is moved over.
bool TakeJsonText(std::string& text, std::string& bytes) {
  // `text` may be left without its contents, so each text can be taken once.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    bytes = std::move(text);
    return true;
  }
  return JsonTextAsBytes(text, bytes);
}

// Reading a body: each Take names the field it failed on.
struct BodyReader {
  std::string problem;

  bool Fail(const std::string& what) {
    // The first problem is kept, as the one nearest the cause. The false returned lets a check end
    // in one statement and stops a chain of &&.
    if (problem.empty()) problem = what;
    return false;
  }

  bool Integer(const json& value, const std::string& field, int64_t low, int64_t high, int64_t& out) {
    if (!value.is_number_integer()) return Fail(field + " is not a whole number");
    // An unsigned number too big for int64_t would turn negative when read as one:
    // 18446744073709551615 would become -1. It is held at INT64_MAX instead, which a lower upper
    // limit then refuses.
    int64_t number = value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)
                         ? INT64_MAX
                         : value.get<int64_t>();
    if (number < low || number > high) return Fail(field + " is out of range");
    out = number;
    return true;
  }

  bool Name(const json& value, const std::string& field, size_t limit, std::string& out) {
    return Text(value.is_string() ? &value.get_ref<const std::string&>() : nullptr, field, limit, out);
  }

  bool Text(const std::string* value, const std::string& field, size_t limit, std::string& out) {
    // A null pointer stands for a value that is not a string.
    if (value == nullptr) return Fail(field + " is not text");
    if (!JsonTextAsBytes(*value, out)) return Fail(field + " holds a character outside code page 437's 256");
    if (out.empty()) return Fail(field + " is empty");
    // The limit counts the decoded bytes, not those of the UTF-8: 40 accented letters take 80
    // bytes in the JSON text and 40 here.
    if (out.size() > limit) return Fail(field + " is longer than " + std::to_string(limit) + " bytes");
    return true;
  }

  bool Address(const json& value, const std::string& field, FtnAddress& out) {
    if (!value.is_string() || !ParseFtnAddress(value.get_ref<const std::string&>(), out))
      return Fail(field + " is not an address");
    return true;
  }

  bool Month(const json& value, std::string& out) {
    if (!value.is_string() || !ValidLeagueMonth(value.get_ref<const std::string&>()))
      return Fail("month is not YYYY-MM");
    out = value.get<std::string>();
    return true;
  }

  // [name, score, beers, percent]: the percent must be the one the score
  // and beers give, so a packet cannot show figures that disagree.
  bool Player(const json& value, const std::string& field, LeaguePlayer& player, size_t extra) {
    // `extra` is the number of values between the name and the score. A table's entry has one, the
    // board's address, so it holds 5 values with the score at index 2. The size is checked first
    // because the indexes below rely on it.
    if (!value.is_array() || value.size() != 4 + extra) return Fail(field + " is not a player entry");
    int64_t score = 0;
    int64_t beers = 0;
    int64_t percent = 0;
    if (!Name(value[0], field + " name", kPlayerNameCapacity, player.name) ||
        !Integer(value[1 + extra], field + " score", INT32_MIN, INT32_MAX, score) ||
        !Integer(value[2 + extra], field + " beers", INT16_MIN, INT16_MAX, beers) ||
        !Integer(value[3 + extra], field + " percent", INT64_MIN, INT64_MAX, percent))
      return false;
    // The ranges were checked above, so these casts lose nothing.
    player.score = static_cast<int32_t>(score);
    player.beers = static_cast<int16_t>(beers);
    if (percent != RankPercent(player.score, player.beers))
      return Fail(field + " percent does not follow from its score and beers");
    return true;
  }

  // The same for an entry the standings reader took in without a document.
  bool Player(RawEntry& entry, size_t index, LeaguePlayer& player);

  // The object has exactly these fields.
  bool Fields(const json& body, std::initializer_list<const char*> names) {
    if (!body.is_object()) return Fail("the body is not an object");
    for (const char* name : names) {
      if (!body.contains(name)) return Fail(std::string("no ") + name + " field");
    }
    // An object's names are unique, so when all the expected ones are there and the counts agree,
    // there can be no other. The search for a stranger is needed only when they differ.
    if (body.size() != names.size()) {
      for (const auto& item : body.items()) {
        bool known = false;
        for (const char* name : names) known = known || item.key() == name;
        if (!known) return Fail("unknown field " + item.key());
      }
    }
    return true;
  }

  // Fields must have passed before this: reading a name that is not there with [] on a const
  // document is undefined in this library.
  bool Heading(const json& body, const PacketEnvelope& envelope, FtnAddress& from) {
    int64_t version = 0;
    if (!Integer(body["version"], "version", 1, INT32_MAX, version)) return false;
    if (version != kLeagueFormatVersion)
      return Fail("version " + std::to_string(version) + " is not understood");
    // The signature covers the body alone, so the header's kind and sender count only if the
    // signed body says the same.
    if (body["kind"] != KindName(envelope.kind)) return Fail("kind differs from the header's");
    if (!Address(body["from"], "from", from)) return false;
    if (!(from == envelope.from)) return Fail("from differs from the header's");
    return true;
  }
};

// A whole number within [low, high]; false when it is none or out of it.
bool RawInteger(const RawField& field, int64_t low, int64_t high, int64_t& out, bool& whole) {
  // `whole` tells the caller which of two messages fits a false: not a whole number, or one out of
  // range.
  whole = field.kind == RawField::Kind::kInteger || field.kind == RawField::Kind::kUnsigned;
  if (!whole) return false;
  // Compared while still unsigned, as the cast below could make a huge number negative. `high`
  // must not be negative here, or its own cast would turn it into a huge limit. A score of
  // 3000000000 stops at this line, being above 2147483647.
  if (field.kind == RawField::Kind::kUnsigned && field.unsignedValue > static_cast<uint64_t>(high))
    return false;
  out = field.kind == RawField::Kind::kUnsigned ? static_cast<int64_t>(field.unsignedValue) : field.integer;
  return out >= low && out <= high;
}

// The checks of each field as BodyReader makes them, with the message made
// only for a field that fails: a packet holds thousands of entries.
bool BodyReader::Player(RawEntry& entry, size_t index, LeaguePlayer& player) {
  auto fail = [&](const char* what) { return Fail("player " + std::to_string(index + 1) + what); };
  // Past this line all four fields have been filled, so they can be read without another look at
  // the count.
  if (!entry.array || entry.count != 4) return fail(" is not a player entry");
  const RawField& name = entry.fields[0];
  if (name.kind != RawField::Kind::kString) return fail(" name is not text");
  // Takes the name out of the entry, so an entry can be checked only once.
  if (!TakeJsonText(entry.name, player.name))
    return fail(" name holds a character outside code page 437's 256");
  if (player.name.empty()) return fail(" name is empty");
  if (player.name.size() > kPlayerNameCapacity)
    return fail((" name is longer than " + std::to_string(kPlayerNameCapacity) + " bytes").c_str());
  int64_t score = 0;
  int64_t beers = 0;
  int64_t percent = 0;
  bool whole = false;
  if (!RawInteger(entry.fields[1], INT32_MIN, INT32_MAX, score, whole))
    return fail(whole ? " score is out of range" : " score is not a whole number");
  if (!RawInteger(entry.fields[2], INT16_MIN, INT16_MAX, beers, whole))
    return fail(whole ? " beers is out of range" : " beers is not a whole number");
  // The limits are those of int64_t itself, so just an unsigned number above INT64_MAX is out of
  // range; the comparison further down is the real test.
  if (!RawInteger(entry.fields[3], INT64_MIN, INT64_MAX, percent, whole))
    return fail(whole ? " percent is out of range" : " percent is not a whole number");
  player.score = static_cast<int32_t>(score);
  player.beers = static_cast<int16_t>(beers);
  if (percent != RankPercent(player.score, player.beers))
    return fail(" percent does not follow from its score and beers");
  return true;
}

bool ParseBody(const PacketEnvelope& envelope, json& body, std::string& problem) {
  // With the last argument false the parser throws nothing and returns a discarded value for bad
  // text.
  body = json::parse(envelope.body.begin(), envelope.body.end(), nullptr, false);
  if (body.is_discarded()) {
    problem = "the body is not JSON";
    return false;
  }
  return true;
}

std::string Envelope(PacketKind kind, const FtnAddress& from, const std::string& body,
                     const LeagueKeyPair& keys) {
  // Five words parted by single spaces, as OpenPacket splits them. The signature is made over the
  // body exactly as it is sent, so changing even a space of the body afterwards would spoil it.
  return std::string(kMagic) + " " + std::to_string(kLeagueFormatVersion) + " " + KindName(kind) + " " +
         FtnAddressText(from) + " " + ToBase64(SignLeagueBytes(keys, body)) + "\n" + body;
}

// The order is the one both Player checks read by index. The percent is worked out here by the
// same function they use, so an entry made here agrees with its own figures.
json PlayerEntry(const LeaguePlayer& player) {
  return json::array(
      {BytesAsJsonText(player.name), player.score, player.beers, RankPercent(player.score, player.beers)});
}

// That is 9007199254740991, far above a clock's milliseconds, which have 13 digits in our time.
constexpr int64_t kSerialLimit = (int64_t{1} << 53) - 1;  // exact in any JSON reader

}  // namespace

bool ValidLeagueMonth(std::string_view month) {
  if (month.size() != 7 || month[4] != '-') return false;
  // The digits are checked before std::stoi, which would throw on other text. Index 4, the hyphen,
  // was checked above.
  for (size_t i : {0, 1, 2, 3, 5, 6}) {
    if (month[i] < '0' || month[i] > '9') return false;
  }
  int year = std::stoi(std::string(month.substr(0, 4)));
  int number = (month[5] - '0') * 10 + (month[6] - '0');
  // "1979-12" and "2027-13" have the right form but are refused here.
  return year >= 1980 && number >= 1 && number <= 12;
}

// The month must have passed ValidLeagueMonth, as nothing is checked here. For "2027-12" the
// number becomes 13, which turns into 1 of the next year: "2028-01".
std::string NextLeagueMonth(std::string_view month) {
  int year = std::stoi(std::string(month.substr(0, 4)));
  int number = (month[5] - '0') * 10 + (month[6] - '0') + 1;
  if (number > 12) {
    number = 1;
    ++year;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d", year, number);
  return text;
}

// Needs a valid month too. "2027-01" gives 0, which becomes 12 of the year before: "2026-12". For
// "1980-01" the result is "1979-12", which ValidLeagueMonth does not accept.
std::string PreviousLeagueMonth(std::string_view month) {
  int year = std::stoi(std::string(month.substr(0, 4)));
  int number = (month[5] - '0') * 10 + (month[6] - '0') - 1;
  if (number < 1) {
    number = 12;
    --year;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d", year, number);
  return text;
}

// On failure the envelope may be partly filled, the kind and sender being set before the signature
// is read.
bool OpenPacket(std::string_view bytes, PacketEnvelope& envelope, std::string& problem) {
  size_t lineEnd = bytes.find('\n');
  // The first line must end within 256 bytes, so a file of another sort is usually turned away
  // before it is cut into words.
  if (lineEnd == std::string_view::npos || lineEnd > 256) {
    problem = "no packet header";
    return false;
  }
  std::string_view header = bytes.substr(0, lineEnd);
  std::vector<std::string_view> words;
  size_t start = 0;
  // The loop also runs when `start` equals the size, so a space at the end adds an empty word.
  // Like a doubled space, it makes the count other than 5 and the header is refused.
  while (start <= header.size()) {
    size_t space = header.find(' ', start);
    if (space == std::string_view::npos) space = header.size();
    words.push_back(header.substr(start, space - start));
    start = space + 1;
  }
  if (words.size() != 5 || words[0] != kMagic) {
    problem = "not a league packet header";
    return false;
  }
  // Compared as text, so "01" is not taken for version 1.
  if (words[1] != "1") {
    problem = "packet version " + std::string(words[1]) + " is not understood";
    return false;
  }
  if (words[2] == "standings") {
    envelope.kind = PacketKind::kStandings;
  } else if (words[2] == "table") {
    envelope.kind = PacketKind::kTable;
  } else {
    problem = "unknown packet kind " + std::string(words[2]);
    return false;
  }
  if (!ParseFtnAddress(words[3], envelope.from)) {
    problem = "the header's sender is not an address";
    return false;
  }
  if (!FromBase64(words[4], kLeagueSignatureBytes, envelope.signature)) {
    problem = "the header's signature is not one";
    return false;
  }
  // Everything after the header's newline, with the body's own newline at the end, since the
  // signature covers that too.
  envelope.body = bytes.substr(lineEnd + 1);
  return true;
}

bool ParseStandings(const PacketEnvelope& envelope, StandingsPacket& packet, std::string& problem) {
  StandingsReader reader;
  // A body of 2000 bytes makes room for 100 entries. The limit caps the room asked for, however
  // long the body is.
  reader.expectedPlayers = std::min<size_t>(envelope.body.size() / 20, kLeaguePlayerLimit);
  bool parsed = json::sax_parse(envelope.body.begin(), envelope.body.end(), &reader);
  // Both tests are needed: a body that is an array parses to its end, and only notJson tells that
  // it is not an object.
  if (!parsed || reader.notJson) {
    problem = "the body is not JSON";
    return false;
  }
  const json& body = reader.top;
  BodyReader read;
  StandingsPacket result;
  // Fields comes first in the chain because the later checks read the body by name and need every
  // name to be there.
  bool good = read.Fields(body, {"version", "kind", "from", "to", "month", "serial", "players"}) &&
              read.Heading(body, envelope, result.from) && read.Address(body["to"], "to", result.to) &&
              read.Month(body["month"], result.month) &&
              read.Integer(body["serial"], "serial", 1, kSerialLimit, result.serial);
  // The placeholder in `body` is an array only if the field was one; the number of entries has to
  // come from the reader.
  if (good && (!body["players"].is_array() || reader.players.size() > kLeaguePlayerLimit))
    good = read.Fail("players is not a list of at most " + std::to_string(kLeaguePlayerLimit));
  if (good) {
    result.players.resize(reader.players.size());
    // Stops at the first bad entry, the one the message names by its position counted from 1.
    for (size_t i = 0; good && i < reader.players.size(); ++i)
      good = read.Player(reader.players[i], i, result.players[i]);
  }
  if (!good) {
    problem = read.problem;
    return false;
  }
  packet = std::move(result);
  return true;
}

bool ParseTable(const PacketEnvelope& envelope, LeagueTable& table, std::string& problem) {
  json body;
  if (!ParseBody(envelope, body, problem)) return false;
  BodyReader read;
  LeagueTable parsed;
  bool good =
      read.Fields(body, {"version", "kind", "from", "league", "month", "serial", "players", "boards"}) &&
      read.Heading(body, envelope, parsed.from) &&
      read.Name(body["league"], "league", kLeagueNameLimit, parsed.league) &&
      read.Month(body["month"], parsed.month) &&
      read.Integer(body["serial"], "serial", 1, kSerialLimit, parsed.serial);
  // The boards are read before the players, because each player's board is looked up among them.
  if (good && (!body["boards"].is_array() || body["boards"].size() > kLeagueBoardLimit))
    good = read.Fail("boards is not a list of at most " + std::to_string(kLeagueBoardLimit));
  if (good && (!body["players"].is_array() || body["players"].size() > kLeagueTopPlayers))
    good = read.Fail("players is not a list of at most " + std::to_string(kLeagueTopPlayers));
  if (good) {
    const json& boards = body["boards"];
    parsed.boards.resize(boards.size());
    for (size_t i = 0; good && i < boards.size(); ++i) {
      const json& entry = boards[i];
      std::string field = "board " + std::to_string(i + 1);
      TableBoard& board = parsed.boards[i];
      int64_t players = 0;
      good = entry.is_array() && entry.size() == 4 ? true : read.Fail(field + " is not a board entry");
      // The limits for the best five are multiplied in 64 bits, since a sum of several scores near
      // INT32_MAX does not fit in 32.
      good = good && read.Address(entry[0], field + " address", board.address) &&
             read.Name(entry[1], field + " name", kLeagueNameLimit, board.name) &&
             read.Integer(entry[2], field + " best five", int64_t{kLeagueBestOfBoard} * INT32_MIN,
                          int64_t{kLeagueBestOfBoard} * INT32_MAX, board.bestFive) &&
             read.Integer(entry[3], field + " players", 0, kLeaguePlayerLimit, players);
      // Still 0 if a check above failed, but then the whole table is dropped.
      board.players = static_cast<int32_t>(players);
    }
  }
  if (good) {
    const json& players = body["players"];
    parsed.players.resize(players.size());
    for (size_t i = 0; good && i < players.size(); ++i) {
      std::string field = "player " + std::to_string(i + 1);
      // Player has to come first: it makes sure that the entry is an array of 5 values, and only
      // then is there an index 1 to read the address from.
      good = read.Player(players[i], field, parsed.players[i].player, 1) &&
             read.Address(players[i][1], field + " board", parsed.players[i].board);
      bool listed = false;
      for (const TableBoard& board : parsed.boards)
        listed = listed || board.address == parsed.players[i].board;
      // The lookup counts only if the entry was good so far; otherwise the earlier problem stands.
      if (good && !listed) good = read.Fail(field + "'s board is not among the boards");
    }
  }
  if (!good) {
    problem = read.problem;
    return false;
  }
  table = std::move(parsed);
  return true;
}

std::string MakeStandingsPacket(const StandingsPacket& packet, const LeagueKeyPair& keys) {
  json players = json::array();
  for (const LeaguePlayer& player : packet.players) players.push_back(PlayerEntry(player));
  // The library keeps an object's names sorted, so the body does not follow the order given here.
  // Readers find the fields by name.
  json body = {
      {"version", kLeagueFormatVersion}, {"kind", "standings"},   {"from", FtnAddressText(packet.from)},
      {"to", FtnAddressText(packet.to)}, {"month", packet.month}, {"serial", packet.serial},
      {"players", std::move(players)}};
  return Envelope(PacketKind::kStandings, packet.from, body.dump(-1, ' ', true) + "\n", keys);
}

std::string MakeTablePacket(const LeagueTable& table, const LeagueKeyPair& keys) {
  json players = json::array();
  for (const TablePlayer& entry : table.players) {
    json item = PlayerEntry(entry.player);
    // The address goes in behind the name, where ParseTable looks for it, and moves the three
    // numbers up by one.
    item.insert(item.begin() + 1, FtnAddressText(entry.board));
    players.push_back(std::move(item));
  }
  json boards = json::array();
  // The four values stand in the order ParseTable reads them by index, so a change here needs the
  // same change there.
  for (const TableBoard& board : table.boards)
    boards.push_back(json::array(
        {FtnAddressText(board.address), BytesAsJsonText(board.name), board.bestFive, board.players}));
  json body = {{"version", kLeagueFormatVersion},
               {"kind", "table"},
               {"from", FtnAddressText(table.from)},
               {"league", BytesAsJsonText(table.league)},
               {"month", table.month},
               {"serial", table.serial},
               {"players", std::move(players)},
               {"boards", std::move(boards)}};
  return Envelope(PacketKind::kTable, table.from, body.dump(-1, ' ', true) + "\n", keys);
}

}  // namespace common
