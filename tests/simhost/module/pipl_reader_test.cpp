// Reading a property list as the host lists an effect, and the malformed lists it refuses with a
// message saying what is wrong.
#include "simhost/module/pipl_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Low byte first: 0x0102 becomes 02 01. Bits above the sixteenth are lost in the cast.
void Put16(std::vector<unsigned char>& out, unsigned value) {
  out.push_back(static_cast<unsigned char>(value & 0xFF));
  out.push_back(static_cast<unsigned char>(value >> 8));
}

// Low half first, so the whole word is little-endian: 0x00088400 becomes 00 84 08 00.
void Put32(std::vector<unsigned char>& out, unsigned value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// Four characters as the list stores a code: reversed.
void PutCode(std::vector<unsigned char>& out, const char (&code)[5]) {
  for (int i = 3; i >= 0; --i) {
    out.push_back(static_cast<unsigned char>(code[i]));
  }
}

// The length is kept apart from the data so that a test can declare one that does not match what
// the data says of itself.
struct Property {
  const char* key;
  std::vector<unsigned char> data;
  unsigned length;  // as declared, data padded to a multiple of 4 after it
};

// A length byte followed by the characters, with no closing zero: "Wave Tank" takes 10 bytes. One
// byte holds the length, so text must stay within 255 characters.
std::vector<unsigned char> Pascal(const std::string& text) {
  std::vector<unsigned char> data(text.size() + 1);
  data[0] = static_cast<unsigned char>(text.size());
  std::copy(text.begin(), text.end(), data.begin() + 1);
  return data;
}

std::vector<unsigned char> Word(unsigned value) {
  std::vector<unsigned char> data;
  Put32(data, value);
  return data;
}

// Writes a 10-byte header (16-bit version, a zero word, the property count), then for each
// property its signature, key, a zero word, the declared length and the padded data. The version
// is a parameter so that a test can write one the reader refuses.
std::vector<unsigned char> List(const std::vector<Property>& properties, unsigned version = 1) {
  std::vector<unsigned char> out;
  Put16(out, version);
  Put32(out, 0);
  Put32(out, static_cast<unsigned>(properties.size()));
  for (const Property& p : properties) {
    PutCode(out, "8BIM");
    // PutCode takes an array of exactly five characters, so the key is copied into one; keys must
    // have at least four characters.
    const char code[5] = {p.key[0], p.key[1], p.key[2], p.key[3], 0};
    PutCode(out, code);
    Put32(out, 0);
    Put32(out, p.length);
    std::vector<unsigned char> data = p.data;
    // Rounds the length up to a multiple of 4: 5 gives 8, 2 gives 4, 12 stays 12. Shorter data is
    // filled with zeros, and data longer than that is cut.
    data.resize((p.length + 3) / 4 * 4, 0);
    out.insert(out.end(), data.begin(), data.end());
  }
  return out;
}

// Ends in a zero instead of starting with a length, as the entry point's name is stored:
// "EffectMain" takes 11 bytes, and padding brings it to 12.
std::vector<unsigned char> CText(const std::string& text) {
  std::vector<unsigned char> data(text.begin(), text.end());
  data.push_back(0);
  return data;
}

// A well-formed list that the other tests alter. They reach properties by position, 1 for the name
// and 3 for the entry point, so reordering these would break the wrong one.
std::vector<Property> Effect() {
  return {{"kind", {'T', 'K', 'F', 'e'}, 4},
          {"name", Pascal("Wave Tank"), 12},
          {"catg", Pascal("$$$/AE/Effect/Category/Liquid=Liquid"), 40},
          {"8664", CText("EffectMain"), 12},
          {"ePVR", {2, 0, 0, 0}, 4},
          {"eSVR", {13, 0, 1, 0}, 4},
          {"eVER", Word(0x00088400), 4},
          {"eINF", {0, 0}, 2},
          {"eGLO", Word(0x00000006), 4},
          {"eGL2", Word(0x80000405), 4},
          {"eMNA", Pascal("XY Wave Tank"), 16},
          {"aeFL", Word(0), 4}};
}

TEST(PiplTest, ReadsEveryListedField) {
  const std::vector<unsigned char> bytes = List(Effect());
  const simhost::PiplInfo info = simhost::ParsePipl(bytes.data(), bytes.size());
  EXPECT_EQ(info.kind, "eFKT");
  EXPECT_EQ(info.name, "Wave Tank");
  EXPECT_EQ(info.category_key, "$$$/AE/Effect/Category/Liquid=Liquid");
  // The part after the equals sign of the stored key.
  EXPECT_EQ(info.category(), "Liquid");
  EXPECT_EQ(info.entry_point, "EffectMain");
  EXPECT_EQ(info.match_name, "XY Wave Tank");
  EXPECT_EQ(info.pipl_version.major, 2);
  // The bytes 13, 0, 1, 0 are read as two little-endian 16-bit numbers, major then minor.
  EXPECT_EQ(info.effect_api_version.major, 13);
  EXPECT_EQ(info.effect_api_version.minor, 1);
  EXPECT_EQ(info.version, 0x00088400u);
  EXPECT_EQ(info.out_flags, 0x00000006);
  EXPECT_EQ(info.out_flags2, static_cast<A_long>(0x80000405u));
  EXPECT_EQ(info.property_count, 12);
}

TEST(PiplTest, SkipsPropertiesItDoesNotKnow) {
  std::vector<Property> properties = Effect();
  // Placed ahead of the known properties, with 5 bytes padded to 8. The reader has to step over
  // all 8, or it would look for the next signature inside the padding.
  properties.insert(properties.begin() + 1, {"zzzz", {1, 2, 3, 4, 5}, 5});
  const std::vector<unsigned char> bytes = List(properties);
  EXPECT_EQ(simhost::ParsePipl(bytes.data(), bytes.size()).entry_point, "EffectMain");
}

TEST(PiplTest, UnpacksTheEffectVersion) {
  // The value is 1 << 19 (version) plus 8 << 15 (subversion) plus 3 << 9 (stage): 0x80000 +
  // 0x40000 + 0x600 = 0xC0600.
  const simhost::EffectVersion v = simhost::UnpackVersion(0x000C0600);
  EXPECT_EQ(v.version, 1u);
  EXPECT_EQ(v.subversion, 8u);
  EXPECT_EQ(v.bug_version, 0u);
  EXPECT_EQ(v.stage, 3u);
  EXPECT_EQ(v.build, 0u);
}

TEST(PiplTest, RefusesMalformedListsNamingTheFault) {
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    const char* message_part;
  };
  std::vector<Property> no_entry = Effect();
  no_entry.erase(no_entry.begin() + 3);
  std::vector<Property> long_name = Effect();
  // The length byte now claims 40 characters, while the property still declares 12 bytes in all.
  long_name[1].data[0] = 40;
  const std::vector<unsigned char> whole = List(Effect());
  // The last property takes 20 bytes, so cutting 30 removes it and 10 bytes of the match name
  // before it, while the header still counts 12 properties.
  const std::vector<unsigned char> truncated(whole.begin(), whole.end() - 30);
  std::vector<Property> unterminated = Effect();
  // The four characters fill the property exactly, which leaves no padding that could pass for the
  // closing zero.
  unterminated[3] = {"8664", {'A', 'B', 'C', 'D'}, 4};
  const Case cases[] = {
      {"wrong list version", List(Effect(), 2), "version 2"},
      {"no entry point", List(no_entry), "'8664'"},
      {"string longer than its property", List(long_name), "'name'"},
      {"truncated", truncated, "truncated"},
      {"entry point without its zero", List(unterminated), "not terminated"},
      {"empty", {}, "truncated"},
  };
  for (const Case& c : cases) {
    try {
      // For the empty case the size is 0 and the pointer may be null, so the size has to be
      // checked before the first read.
      simhost::ParsePipl(c.bytes.data(), c.bytes.size());
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const simhost::PiplError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message_part), std::string::npos)
          << c.what << ": " << error.what();
    }
  }
}

}  // namespace
