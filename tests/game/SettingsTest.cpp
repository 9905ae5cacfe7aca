#include <gtest/gtest.h>

#include "support/TestNames.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "PrintSettings.h"
#include "game/Settings.h"

using quorvex::Settings;

namespace {

// The values of one section, with every write recorded in order.
class MapStore final : public quorvex::SettingsStore {
public:
    explicit MapStore(std::map<std::string, int, std::less<>> values = {})
        : values(std::move(values))
    {
    }
    int readInteger(std::string_view key, int def) const override
    {
        const auto it = values.find(key);
        return it == values.end() ? def : it->second;
    }
    void writeInteger(std::string_view key, int value) override
    {
        values[std::string(key)] = value;
        writes.emplace_back(key, value);
    }
    std::map<std::string, int, std::less<>> values;
    std::vector<std::pair<std::string, int>> writes;
};

struct ReadCase {
    const char* name;
    std::map<std::string, int, std::less<>> file;  // the keys there, with their numbers
    Settings expected;
};

class SettingsReadTest : public ::testing::TestWithParam<ReadCase> {};

}  // namespace

// What is read is always a setting the board can be built for.
TEST_P(SettingsReadTest, ValidatedValues)
{
    const auto& p = GetParam();
    EXPECT_EQ(Settings::read(MapStore(p.file)), p.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SettingsReadTest,
    ::testing::Values(
        ReadCase{"no keys give the reader s defaults", {}, {6, false, 12, true}},
        ReadCase{"all four set",
                 {{"zln", 11}, {"acht", 8}, {"dopp", 1}, {"ton", 0}},
                 {8, true, 11, false}},
        ReadCase{"four colours, twelve rows", {{"zln", 12}, {"acht", 4}}, {4, false, 12, true}},
        ReadCase{"only sound set", {{"ton", 0}}, {6, false, 12, false}},
        ReadCase{"five colours become six", {{"acht", 5}}, {6, false, 12, true}},
        ReadCase{"no colours become six", {{"acht", 0}}, {6, false, 12, true}},
        // The colour count is a byte: 260 is 4, -248 is 8, 518 is 6.
        ReadCase{"the low byte of 260 is four", {{"acht", 260}}, {4, false, 12, true}},
        ReadCase{"the low byte of -248 is eight", {{"acht", -248}}, {8, false, 12, true}},
        ReadCase{"the low byte of 261 is five, so six",
                 {{"acht", 261}, {"zln", 11}},
                 {6, false, 11, true}},
        // The row count is no byte: 267 is not 11.
        ReadCase{"267 rows are no eleven", {{"zln", 267}}, {6, false, 12, true}},
        ReadCase{"thirteen rows become twelve", {{"zln", 13}, {"acht", 8}}, {8, false, 12, true}},
        ReadCase{"no rows become twelve", {{"zln", 0}}, {6, false, 12, true}},
        ReadCase{
            "any number but zero switches on", {{"dopp", -1}, {"ton", 7}}, {6, true, 12, true}},
        ReadCase{"dopp 2 is true", {{"dopp", 2}}, {6, true, 12, true}},
        ReadCase{"keys of other settings count for nothing",
                 {{"x", 4}, {"zeilen", 11}},
                 {6, false, 12, true}}),
    [](const auto& info) { return testName(info.param.name); });

// The four keys are written in their order, the counts as they are and the switches as 1
// or 0; no other key of the section is touched.
TEST(SettingsWrite, FourKeysInOrder)
{
    MapStore store({{"x", 5}, {"zln", 12}, {"dopp", 2}});
    Settings{8, true, 11, false}.write(store);
    const std::vector<std::pair<std::string, int>> expected = {
        {"zln", 11}, {"acht", 8}, {"dopp", 1}, {"ton", 0}};
    EXPECT_EQ(store.writes, expected);
    EXPECT_EQ(store.values.at("x"), 5);

    MapStore defaults;
    Settings::read(defaults).write(defaults);
    const std::vector<std::pair<std::string, int>> written = {
        {"zln", 12}, {"acht", 6}, {"dopp", 0}, {"ton", 1}};
    EXPECT_EQ(defaults.writes, written);
}

// Every setting the screen can make reads back as it was written.
TEST(SettingsWrite, EverySettingReadsBack)
{
    for (const int acht : {4, 6, 8})
        for (const bool doppelt : {false, true})
            for (const int letzte : {11, 12})
                for (const bool ton : {false, true}) {
                    const Settings s{std::uint8_t(acht), doppelt, letzte, ton};
                    MapStore store;
                    s.write(store);
                    EXPECT_EQ(Settings::read(store), s);
                }
}
