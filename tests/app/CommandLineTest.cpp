// The command line as a table: what each one makes the program do, what it leaves for Qt.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"

using quorvex::cli::Parsed;
using Action = Parsed::Action;

namespace {

// Feeds argument lists to the command-line parser and compares the outcome with a row of expected
// values, then checks the version and help texts on their own. A row becomes a main-style argc and
// argv, the parser edits both in place, and the test looks at the returned result as well as at
// what remains in the array. Rows are filled by position, so a new field belongs at the end with a
// default, or the existing rows shift. A row that expects a refusal gives the exact message.
struct Case {
    const char* name;
    std::vector<std::string> args;  // after the program's name
    Action action;
    // Checked for every action, not just Run: a factor read before the parser stops stays in the
    // result, so "--scale 2 --foo" is refused and still reports 2.0. Empty means that no factor
    // was accepted.
    std::optional<double> scale = {};
    // In the spelling the parser leaves behind, which can differ from the input: "--name spiel"
    // has to come out as "-name", "spiel". Compared for Run rows only.
    std::vector<std::string> left = {};  // argv for Qt after the program's name
    // Stays empty in rows that run or answer, and is compared there too, so a stray message fails
    // them.
    const char* error = "";              // for Refuse: the whole line
    // Both options are taken out of argv and reported here instead, so a row that sets one doesn't
    // list it in `left`.
    std::optional<std::string> display = {};
    std::optional<std::string> platform = {};
};

// Needs no members, since each row gets a fixture object of its own and the test body builds its
// data from the row alone.
class Line : public ::testing::TestWithParam<Case> {};

TEST_P(Line, IsReadAsTheTableSays)
{
    const Case& c = GetParam();
    // Owns the characters that argv points to. It must be complete before the pointers are taken,
    // because growing the vector later could move the strings and leave the pointers dangling.
    std::vector<std::string> store{"quorvex"};
    store.insert(store.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (std::string& a : store)
        argv.push_back(a.data());
    // As in main, argv[argc] is a null pointer. It is left out of argc, which is therefore taken
    // from `store` and not from `argv`.
    argv.push_back(nullptr);
    int argc = int(store.size());

    // Changes argc and the array behind argv. For "--scale 1.5" argc goes in as 3 and has to come
    // back as 1, with only the program's name left.
    const Parsed p = quorvex::cli::parse(argc, argv.data());
    EXPECT_EQ(p.action, c.action);
    EXPECT_EQ(p.scale, c.scale);
    EXPECT_EQ(p.error, c.error);
    // With the other actions nothing goes on to Qt, so the rows make no statement about the
    // remaining arguments.
    if (c.action != Action::Run)
        return;
    EXPECT_EQ(p.display, c.display);
    EXPECT_EQ(p.platform, c.platform);
    // An assertion that ends the test, because with argc at 0 the range built below would end
    // before it begins.
    ASSERT_GE(argc, 1);
    EXPECT_EQ(std::string(argv[0]), "quorvex");
    // Building strings from the pointers compares the text and not the addresses. The range stops
    // at the new argc, so leftovers behind it don't count.
    EXPECT_EQ(std::vector<std::string>(argv.begin() + 1, argv.begin() + argc), c.left);
    // The terminator has to move along when arguments are removed, so that code walking argv up to
    // the null pointer sees the same list as code counting with argc.
    EXPECT_EQ(argv[size_t(argc)], nullptr);
}

// Shared by the rows in which '--foo' is the first thing wrong, whatever stands around it.
const char* const kUnknownFoo = "unknown option '--foo' (see quorvex --help)";

// Arguments are read from left to right and the first one that settles the matter wins, hence the
// pairs with help before and after an error. Both limits are allowed: 0.5 and 4 pass, 0.49 and
// 4.01 don't. The accepted factors, such as 1.25, are exact in binary, so comparing them with ==
// is sound. The function at the end turns a row's name into the test's name, so names must be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    All, Line,
    ::testing::Values(
        Case{"nothing", {}, Action::Run}, Case{"help", {"--help"}, Action::Help},
        Case{"help_short", {"-h"}, Action::Help}, Case{"version", {"--version"}, Action::Version},
        Case{"help_before_an_error_answers", {"--help", "--foo"}, Action::Help},
        Case{"an_error_before_help_is_refused",
             {"--foo", "--help"},
             Action::Refuse,
             {},
             {},
             kUnknownFoo},
        Case{"help_after_a_good_scale", {"--scale", "2", "--help"}, Action::Help, 2.0},
        Case{"scale", {"--scale", "1.5"}, Action::Run, 1.5},
        Case{"scale_joined", {"--scale=1.25"}, Action::Run, 1.25},
        Case{"scale_the_last_counts", {"--scale=2", "--scale", "3"}, Action::Run, 3.0},
        Case{"scale_lowest", {"--scale", "0.5"}, Action::Run, 0.5},
        Case{"scale_highest", {"--scale", "4"}, Action::Run, 4.0},
        Case{"scale_exponent", {"--scale", "15e-1"}, Action::Run, 1.5},
        Case{"scale_bare",
             {"--scale"},
             Action::Refuse,
             {},
             {},
             "option '--scale' needs a factor, such as --scale 1.5"},
        Case{"scale_not_a_number",
             {"--scale", "abc"},
             Action::Refuse,
             {},
             {},
             "bad factor 'abc' for --scale: give a number from 0.5 to 4, such as 1.5"},
        Case{"scale_zero",
             {"--scale", "0"},
             Action::Refuse,
             {},
             {},
             "bad factor '0' for --scale: give a number from 0.5 to 4, such as 1.5"},
        Case{"scale_too_large",
             {"--scale", "10"},
             Action::Refuse,
             {},
             {},
             "bad factor '10' for --scale: give a number from 0.5 to 4, such as 1.5"},
        Case{"scale_just_above",
             {"--scale=4.01"},
             Action::Refuse,
             {},
             {},
             "bad factor '4.01' for --scale: give a number from 0.5 to 4, such as 1.5"},
        Case{"scale_too_small",
             {"--scale=0.49"},
             Action::Refuse,
             {},
             {},
             "bad factor '0.49' for --scale: give a number from 0.5 to 4, such as 1.5"},
        Case{"scale_negative",
             {"--scale", "-1"},
             Action::Refuse,
             {},
             {},
             "bad factor '-1' for --scale: give a number from 0.5 to 4, such as 1.5"},
        Case{"scale_empty_joined",
             {"--scale="},
             Action::Refuse,
             {},
             {},
             "bad factor '' for --scale: give a number from 0.5 to 4, such as 1.5"},
        Case{"scale_comma",
             {"--scale", "1,5"},
             Action::Refuse,
             {},
             {},
             "bad factor '1,5' for --scale: give a number from 0.5 to 4, such as 1.5"},
        Case{"scale_trailing_junk",
             {"--scale", "1.5x"},
             Action::Refuse,
             {},
             {},
             "bad factor '1.5x' for --scale: give a number from 0.5 to 4, such as 1.5"},
        Case{"scale_infinite",
             {"--scale", "inf"},
             Action::Refuse,
             {},
             {},
             "bad factor 'inf' for --scale: give a number from 0.5 to 4, such as 1.5"},
        Case{"scale_nan",
             {"--scale", "nan"},
             Action::Refuse,
             {},
             {},
             "bad factor 'nan' for --scale: give a number from 0.5 to 4, such as 1.5"},
        Case{"scale_single_dash_is_unknown",
             {"-scale", "2"},
             Action::Refuse,
             {},
             {},
             "unknown option '-scale' (see quorvex --help)"},
        Case{"unknown", {"--foo"}, Action::Refuse, {}, {}, kUnknownFoo},
        Case{"unknown_short",
             {"-x"},
             Action::Refuse,
             {},
             {},
             "unknown option '-x' (see quorvex --help)"},
        Case{"unknown_after_a_good_one",
             {"--scale", "2", "--foo"},
             Action::Refuse,
             2.0,
             {},
             kUnknownFoo},
        Case{"version_with_a_value_is_unknown",
             {"--version=1"},
             Action::Refuse,
             {},
             {},
             "unknown option '--version=1' (see quorvex --help)"},
        Case{"an_operand",
             {"game.ini"},
             Action::Refuse,
             {},
             {},
             "unexpected argument 'game.ini' (see quorvex --help)"},
        Case{"a_lone_dash",
             {"-"},
             Action::Refuse,
             {},
             {},
             "unexpected argument '-' (see quorvex --help)"},
        Case{"an_empty_argument",
             {""},
             Action::Refuse,
             {},
             {},
             "unexpected argument '' (see quorvex --help)"},
        Case{"end_of_options", {"--scale", "2", "--"}, Action::Run, 2.0},
        Case{"an_option_after_the_end_is_an_operand",
             {"--", "--help"},
             Action::Refuse,
             {},
             {},
             "unexpected argument '--help' (see quorvex --help)"},
        // Qt's options a Linux user may give: the display and the platform the program sets
        // itself, the others go on to Qt, in the spelling Qt reads.
        Case{"display", {"-display", ":1"}, Action::Run, {}, {}, "", ":1"},
        Case{"display_two_dashes", {"--display", ":1"}, Action::Run, {}, {}, "", ":1"},
        Case{"platform", {"-platform", "xcb"}, Action::Run, {}, {}, "", {}, "xcb"},
        Case{"platform_two_dashes",
             {"--platform", "offscreen"},
             Action::Run,
             {},
             {},
             "",
             {},
             "offscreen"},
        Case{"session_for_qt", {"-session", "10abc"}, Action::Run, {}, {"-session", "10abc"}},
        Case{"name_for_qt", {"--name", "spiel"}, Action::Run, {}, {"-name", "spiel"}},
        Case{"style_for_qt", {"-style", "fusion"}, Action::Run, {}, {"-style", "fusion"}},
        Case{"all_together",
             {"-display", ":2", "-name", "q", "--scale=2", "-platform", "xcb", "--style", "fusion"},
             Action::Run,
             2.0,
             {"-name", "q", "-style", "fusion"},
             "",
             ":2",
             "xcb"},
        Case{"display_bare",
             {"-display"},
             Action::Refuse,
             {},
             {},
             "option '-display' needs a value (see quorvex --help)"},
        Case{"display_empty",
             {"-display", ""},
             Action::Refuse,
             {},
             {},
             "option '-display' needs a value (see quorvex --help)"},
        Case{"session_bare",
             {"--session"},
             Action::Refuse,
             {},
             {},
             "option '--session' needs a value (see quorvex --help)"},
        Case{"a_style_joined_is_unknown",
             {"-style=fusion"},
             Action::Refuse,
             {},
             {},
             "unknown option '-style=fusion' (see quorvex --help)"},
        Case{"other_qt_options_are_unknown",
             {"-reverse"},
             Action::Refuse,
             {},
             {},
             "unknown option '-reverse' (see quorvex --help)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Texts, VersionIsTheProjectsName)
{
    // The macro has to be a string literal, as it is joined with its neighbours at compile time.
    EXPECT_EQ(quorvex::cli::versionText(), "Quorvex " QUORVEX_TEST_VERSION "\n");
}

// Looks for fragments and not the whole text, so the wording can change freely as long as the
// options, the factor's range and the manual page are still mentioned.
TEST(Texts, HelpNamesEveryOption)
{
    const std::string help = quorvex::cli::helpText();
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // test for the prefix.
    EXPECT_EQ(help.rfind("Usage: quorvex", 0), 0u);
    // The option is printed on failure, since the loop would otherwise not tell which fragment is
    // absent.
    for (const char* option :
         {"--scale FACTOR", "--scale=FACTOR", "from 0.5 to 4", "--help", "--version", "-display",
          "-platform", "-name", "-session", "-style", "quorvex(6)"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    EXPECT_EQ(help.back(), '\n');
}

}  // namespace
