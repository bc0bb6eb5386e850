/*
 * Pins the form layout and the conversions to exact bytes and characters. Most tests load kMixed
 * as a keyed form, where the action field becomes field 1 and the specs follow from field 2, so
 * lists of values start with an entry for it. Binary results are compared as hex text, which makes
 * a failing byte readable. Expected bytes are mostly written out, so that an encoder and a decoder
 * wrong in the same way would not pass.
 */
#include "forms/conversions.h"

#include <gtest/gtest.h>

#include "records/mbf.h"

namespace forms {
namespace {

std::string hex(std::string_view bytes) {
  std::string s;
  char buf[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Without the cast a char above 7F could be sign-extended and print as FFFFFFCC. The buffer
    // just holds a blank, two digits and the terminator.
    std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", static_cast<uint8_t>(bytes[i]));
    s += buf;
  }
  return s;
}

// Taking ints lets values such as 0x90 be listed without narrowing errors, and zero bytes are
// kept, where a string built from a literal would stop at the first.
std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s += static_cast<char>(c);
  return s;
}

// A keyed form with one field of each type after the action field.
const FieldSpec kMixed[] = {
    {" Code:", 5, 10, 3, FieldType::Text, 0},
    {" Count:", 6, 10, 6, FieldType::Integer, kNoKey},
    {" Rate:", 7, 10, 8, FieldType::Single, kNoKey},
    {" Amount:", 8, 10, 10, FieldType::Double, 2},
};

TEST(LoadForm, DerivesInputColumnsAndImagePositionsAfterTheActionField) {
  const FormDefinition form = loadForm(FormKind::Keyed, 1, kMixed);
  ASSERT_EQ(form.count(), 5);
  EXPECT_EQ(form.field(1).Prompt, "Do you wish to Retrieve or Add?");
  EXPECT_EQ(form.field(1).InputColumn, 55);
  EXPECT_EQ(form.field(1).ImagePosition, 1);
  // Prompt column 10, six characters of " Code:" and one more column: input starts at 17.
  EXPECT_EQ(form.field(2).InputColumn, 10 + 6 + 1);
  EXPECT_EQ(form.field(2).ImagePosition, 2);
  EXPECT_EQ(form.field(3).ImagePosition, 5);
  // The fields before it take 1 + 3 + 6 + 8 = 18 characters, so this one starts at 19.
  EXPECT_EQ(form.field(5).ImagePosition, 19);
  EXPECT_EQ(form.imageLength(), 1 + 3 + 6 + 8 + 10);
  // The action field has a place in the image but none in the record, hence no 1 in this sum.
  EXPECT_EQ(form.recordLength(), 3 + 2 + 4 + 8);  // numbers take their stored widths

  // The same specs without an action field: numbering, image and record all begin with the first
  // spec.
  const FormDefinition one = loadForm(FormKind::OneRecord, 5, kMixed);
  EXPECT_EQ(one.count(), 4);
  EXPECT_EQ(one.field(1).ImagePosition, 1);
  EXPECT_EQ(one.firstRecordField(), 1);
}

TEST(LoadForm, RefusesMoreThanTwentyFiveFieldsAndFieldsPastTheRow) {
  std::vector<FieldSpec> many(25, FieldSpec{"", 3, 1, 1, FieldType::Text, kNoKey});
  EXPECT_NO_THROW(loadForm(FormKind::OneRecord, 4, many));
  EXPECT_THROW(loadForm(FormKind::Keyed, 1, many), std::invalid_argument);  // 26 with the action field
  // Input would start at column 70 + 6 + 1 = 77 and its ten characters would end at 86, past an
  // 80-column row.
  const FieldSpec wide[] = {{" Name:", 3, 70, 10, FieldType::Text, kNoKey}};
  EXPECT_THROW(loadForm(FormKind::OneRecord, 4, wide), std::invalid_argument);
}

TEST(ValuesToRecord, PacksEveryTypeInItsStoredFormat) {
  const FormDefinition form = loadForm(FormKind::Keyed, 1, kMixed);
  // The numbers have no stored bytes, so each is encoded from its value; the "R" must not show up
  // in the record.
  const FieldValues values = {{"R"}, {"AB"}, {"", -2.5}, {"", 0.1}, {"", 1.0}};
  const std::string record = valuesToRecord(form, values);
  // "AB " | -2.5 rounds away from zero to -3 | 0.1 cut from its 8-byte form (rounding
  // would give CD CC 4C 7D) | 1.0
  EXPECT_EQ(hex(record), "41 42 20 FD FF CC CC 4C 7D 00 00 00 00 00 00 00 81");
  // An amount of cents is the real nearest its decimal value (the double 0.1 itself
  // would be D0 CC ..); other values are the double exactly.
  EXPECT_EQ(hex(valuesToRecord(form, {{"R"}, {"AB"}, {"", 0}, {"", 0}, {"", 0.1}}).substr(9)),
            "CD CC CC CC CC CC 4C 7D");
  // 0.125 is 12.5 cents, which rounds to 13, and 0.13 is not the value, so the double is encoded
  // directly. substr(9) skips the 3 + 2 + 4 bytes before the amount.
  EXPECT_EQ(hex(valuesToRecord(form, {{"R"}, {"AB"}, {"", 0}, {"", 0}, {"", 0.125}}).substr(9)),
            "00 00 00 00 00 00 00 7E");
  // 0.001 rounds to 0 cents and fails the same comparison, so the result must equal
  // encodeMbfDouble's own.
  EXPECT_EQ(hex(valuesToRecord(form, {{"R"}, {"AB"}, {"", 0}, {"", 0}, {"", 0.001}}).substr(9)),
            hex(std::string(reinterpret_cast<const char*>(records::encodeMbfDouble(0.001).data()), 8)));
}

TEST(RecordToValues, ReadsEveryTypeAndBlanksTheActionField) {
  const FormDefinition form = loadForm(FormKind::Keyed, 1, kMixed);
  // The record starts at field 2. Its single is the rounded form of 0.1, which encodeNumber would
  // not produce, so the write-back check below can tell kept bytes from encoded ones.
  const std::string record = "XYZ" + bytes({0x2C, 0x01}) + bytes({0xCD, 0xCC, 0x4C, 0x7D}) +
                             bytes({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x90, 0x84});
  const FieldValues v = recordToValues(form, record);
  EXPECT_EQ(v[0].text, " ");
  EXPECT_EQ(v[1].text, "XYZ");
  EXPECT_EQ(v[2].number, 300);
  EXPECT_EQ(v[3].number, 0.1);  // a single widened through its decimal text
  EXPECT_EQ(v[4].number, -9.0);
  // Written back, every number keeps the bytes it was read with, though the single
  // written from its value would be cut to CC CC 4C 7D.
  EXPECT_EQ(hex(valuesToRecord(form, v)), hex(record));
  FieldValues typed = v;
  // Clearing the stored bytes is what a newly typed value amounts to: the number is now encoded
  // from its value.
  typed[3].stored.clear();
  EXPECT_EQ(hex(valuesToRecord(form, typed).substr(5, 4)), "CC CC 4C 7D");
}

TEST(RecordToValues, IntegerBoundariesAndAShortRecord) {
  const FieldSpec spec[] = {{" N:", 3, 1, 6, FieldType::Integer, kNoKey}, {" T:", 4, 1, 4, FieldType::Text, kNoKey}};
  const FormDefinition form = loadForm(FormKind::OneRecord, 4, spec);
  // Only the integer's two bytes are given; the text field after them is filled with blanks.
  EXPECT_EQ(recordToValues(form, bytes({0xFF, 0x7F})).at(0).number, 32767);
  EXPECT_EQ(recordToValues(form, bytes({0x00, 0x80})).at(0).number, -32768);
  EXPECT_EQ(recordToValues(form, bytes({0xFF, 0xFF})).at(1).text, "    ");  // missing bytes read as blanks
  EXPECT_EQ(hex(valuesToRecord(form, {{"", -1}, {"ab"}})), "FF FF 61 62 20 20");
}

struct ImageCase {
  double value;
  int length;
  const char* image;
  double rounded;
};

TEST(NumberImage, RoundsToCentsAndWritesLeftJustified) {
  const ImageCase cases[] = {
      {0.0004, 10, "0         ", 0},
      {-0.004, 6, "0     ", 0},
      {-12.5, 10, "-12.5     ", -12.5},
      {1234.5, 10, "1234.5    ", 1234.5},
      {123.456, 10, "123.46    ", 123.46},
      {2.345, 10, "2.35      ", 2.35},
      {-2.345, 10, "-2.35     ", -2.35},
      {1000000, 10, "1000000   ", 1000000},
      {12345678901.25, 10, "1234567890", 12345678901.25},  // cut to the field
  };
  for (const auto& c : cases) {
    // No case expects -1, so a call that left `rounded` unset would fail even where 0 is expected.
    double rounded = -1;
    // The comparison includes the trailing blanks, so it checks the length too.
    EXPECT_EQ(numberImage(c.value, c.length, &rounded), c.image) << c.value;
    EXPECT_DOUBLE_EQ(rounded, c.rounded) << c.value;
  }
}

TEST(TypedNumbers, WhatANumericFieldAcceptsAndReads) {
  struct Case {
    FieldType type;
    const char* text;
    bool accepted;
    double value;
  };
  // Refused texts still have a value, because numberFromText stops at the first character that
  // does not fit: "1-2" reads as 1. It knows no field type either, so 32768 is read in full though
  // an Integer refuses it, and 12.4 keeps its fraction until it is encoded.
  const Case cases[] = {
      {FieldType::Double, "          ", true, 0},
      {FieldType::Double, "12.5      ", true, 12.5},
      {FieldType::Double, "  -3      ", true, -3},
      {FieldType::Double, "+4.       ", true, 4},
      {FieldType::Double, ".25       ", true, 0.25},
      {FieldType::Double, "1-2       ", false, 1},
      {FieldType::Double, "1 2       ", false, 1},
      {FieldType::Double, "1.2.3     ", false, 1.2},
      {FieldType::Double, ".         ", false, 0},
      {FieldType::Double, "-         ", false, 0},
      {FieldType::Double, "AB        ", false, 0},
      {FieldType::Double, "12AB      ", false, 12},
      {FieldType::Integer, "32767 ", true, 32767},
      {FieldType::Integer, "-32768", true, -32768},
      {FieldType::Integer, "32768 ", false, 32768},
      {FieldType::Integer, "12.4  ", true, 12.4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(acceptsNumber(c.type, c.text), c.accepted) << "'" << c.text << "'";
    EXPECT_DOUBLE_EQ(numberFromText(c.text), c.value) << "'" << c.text << "'";
  }
}

TEST(KeyBuffer, TextAsTypedNumbersInTheirStoredEncoding) {
  const FormDefinition form = loadForm(FormKind::Keyed, 1, kMixed);
  // Fields are numbered after the action field, so 2, 3 and 5 are the Code, Count and Amount
  // specs.
  EXPECT_EQ(keyBufferOf(form.field(2), {"AB "}), "AB ");
  // With no stored bytes the key is encoded from the number, low byte first as in the record.
  EXPECT_EQ(hex(keyBufferOf(form.field(3), {"", 300})), "2C 01");
  EXPECT_EQ(hex(keyBufferOf(form.field(5), {"", 1.0})), "00 00 00 00 00 00 00 81");
}

}  // namespace
}  // namespace forms
