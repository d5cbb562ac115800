#include "core/text/text_form.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "core/catalogue/catalogue_text_forms.h"
#include "testing/run_command.h"
#include "testing/temp_folder.h"

namespace fotarium::core {
namespace {

// Python writes "1e+16" and "2.5e-05" where the text forms write "1e16" and "2.5e-5";
// the digits and the plain forms are the same.
std::string python_exponent_as_ours(std::string text) {
  std::size_t e = text.find('e');
  if (e == std::string::npos) return text;
  std::string mantissa = text.substr(0, e), exponent = text.substr(e + 1);
  bool negative = exponent[0] == '-';
  if (exponent[0] == '+' || exponent[0] == '-') exponent.erase(0, 1);
  exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
  return mantissa + "e" + (negative ? "-" : "") + exponent;
}

TEST(TextForm, FloatsHaveTheShortestDigitsOfPythonsRepr) {
  const double values[] = {0.0,     -0.0,    1.0,          2.0,      0.25,        0.1,   1.0 / 3,  100.0,
                           1e15,    9999999999999998.0,   1e16,     1.5e16,     2.5e-5, 1e-4,     0.00012,
                           -7.125,  123456789.125,        5e-324,   1.7976931348623157e308,   29.97002997,
                           1e-5,    0.30000000000000004,  4.35,     1e22,       -1e-7};
  TempFolder folder;
  std::ostringstream program;
  program << "import struct\n";
  for (double v : values) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    program << "print(repr(struct.unpack('<d', (" << bits << ").to_bytes(8, 'little'))[0]))\n";
  }
  std::ofstream(folder / "repr.py") << program.str();
  auto python = command_output("python3 " + shell_quoted(folder / "repr.py"));
  ASSERT_TRUE(python);
  std::vector<std::string> expected = lines_of(*python);
  ASSERT_EQ(expected.size(), std::size(values));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(text_form(values[i]), python_exponent_as_ours(expected[i])) << "value " << i;
  }
}

TEST(TextForm, FloatEdgesAndThirtyTwoBitValues) {
  struct Case {
    double value;
    const char* form;
  } cases[] = {{std::numeric_limits<double>::quiet_NaN(), "NaN"},
               {std::numeric_limits<double>::infinity(), "inf"},
               {-std::numeric_limits<double>::infinity(), "-inf"},
               {1e16, "1e16"},
               {2.5e-5, "2.5e-5"},
               {12.0, "12.0"}};
  for (const Case& c : cases) EXPECT_EQ(text_form(c.value), c.form);
  // A 32-bit value prints its own shortest digits, not those of its widened double.
  EXPECT_EQ(text_form(0.1f), "0.1");
  EXPECT_EQ(text_form(16777216.0f), "16777216.0");
}

TEST(TextForm, TextsArePrintedQuotedOnOneLine) {
  struct Case {
    std::string text;
    const char* form;
  } cases[] = {
      {"", "\"\""},
      {"plain 'single' quotes", "\"plain 'single' quotes\""},
      {"say \"hi\"\\now", "\"say \\\"hi\\\"\\\\now\""},
      {"tab\tline\nreturn\r", "\"tab\\tline\\nreturn\\r\""},
      {std::string("nul\0end", 7), "\"nul\\0end\""},
      {"bell\x07 del\x7f", "\"bell\\u{7} del\\u{7f}\""},
      {"Fotos für Zoë ✓", "\"Fotos für Zoë ✓\""},
      {"zero\u200bwidth", "\"zero\\u{200b}width\""},
      {"/home/ann/Bilder/\xff\xfe.jpg", "\"/home/ann/Bilder/\\xff\\xfe.jpg\""},
      {"cut \xe2\x82", "\"cut \\xe2\\x82\""},
      {"\x01\x80\x0a", "\"\\u{1}\\x80\\n\""},
  };
  for (const Case& c : cases) EXPECT_EQ(text_form(c.text), c.form) << c.form;
  EXPECT_EQ(text_form(std::filesystem::path("/a\\b")), "\"/a\\\\b\"");
}

TEST(TextForm, OptionalsOutcomesListsAndMapsNest) {
  std::optional<std::vector<std::uint8_t>> none;
  EXPECT_EQ(text_form(none), "None");
  EXPECT_EQ(text_form(std::optional<std::vector<int>>(std::vector<int>{})), "Some([])");
  EXPECT_EQ(text_form(std::map<std::string, bool>{{"a", true}, {"b", false}}), "{\"a\": true, \"b\": false}");
  EXPECT_EQ(text_form(std::expected<int, std::string>(3)), "Ok(3)");
  EXPECT_EQ(text_form(std::expected<void, std::string>(std::unexpected("no"))), "Err(\"no\")");
  EXPECT_EQ(text_form(std::expected<void, std::string>()), "Ok(())");
  EXPECT_EQ(text_form(std::pair<double, double>(1, -2.5)), "(1.0, -2.5)");
}

TEST(TextForm, CatalogueRecordsNameTheirFieldsInOrder) {
  ProjectFilters filters;
  EXPECT_EQ(text_form(filters),
            "ProjectFilters { dates: Any, types: [], kind: All, favorites_only: false, this_folder_only: false, "
            "cull: None, min_rating: None, uploaded: None, nearby: false, panoramas: false }");
  filters.dates.value = DateRange::Range{IsoDate{2024, 3, 1}, std::nullopt};
  filters.types = {"jpg", "cr3"};
  filters.kind = FilterKind::Images;
  filters.cull = CullFilter::Picks;
  filters.min_rating = 3;
  filters.uploaded = true;
  EXPECT_EQ(text_form(filters),
            "ProjectFilters { dates: Range(Some(CalendarDay { year: 2024, month: 3, day: 1 }), None), "
            "types: [\"jpg\", \"cr3\"], kind: Images, favorites_only: false, this_folder_only: false, "
            "cull: Some(Picks), min_rating: Some(3), uploaded: Some(true), nearby: false, panoramas: false }");
  DateRange last;
  last.value = DateRange::Last{3, DateUnit::Months};
  EXPECT_EQ(text_form(last), "Last(3, Months)");
  EXPECT_EQ(text_form(FileMark{5, Flag::Reject}), "CullMarks { flag: Some(Reject), rating: Some(5) }");
  EXPECT_EQ(text_form(GroupBy::Location), "Location");
  EXPECT_EQ(text_form(SortKey::Captured), "Captured");
}

}  // namespace
}  // namespace fotarium::core
