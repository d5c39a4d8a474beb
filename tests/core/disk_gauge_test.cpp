/*
 * Checks how ComputeDiskGauge turns a free and total byte pair into a free percentage, a count of
 * lit gauge pictures and a free-space label. A missing measurement gives the same figures as zero
 * free space. FreePercent is also driven with the largest uint64_t figures and a zero total.
 */
#include "dvr/core/disk_gauge.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

constexpr uint64_t kUnit = 102'400'000;  // one tenth of the label's unit
// kTotal is 1000 units, so a free amount of kTotal * p / 100 is exactly p percent.
constexpr uint64_t kTotal = 1000 * kUnit;

TEST(DiskGauge, LightsOnePicturePerTenthFreeAndNeverMoreThanTen) {
    struct Case {
        uint64_t free;
        int percent;
        int lit;
    };
    // One picture is lit plus one per whole tenth free, capped at ten: 55% gives 5 + 1 = 6, 89%
    // gives 9, 90% reaches 10, 100% stays at 10, and 0% still lights one.
    const Case cases[] = {
        {0, 0, 1},
        {kTotal / 20, 5, 1},
        {kTotal * 9 / 100, 9, 1},
        {kTotal / 10, 10, 2},
        {kTotal * 55 / 100, 55, 6},
        {kTotal * 89 / 100, 89, 9},
        {kTotal * 9 / 10, 90, 10},
        {kTotal, 100, 10},
        {kTotal * 2, 100, 10},  // more free than total (a quota): still ten
    };
    for (const Case& c : cases) {
        const dvr::DiskGauge gauge = dvr::ComputeDiskGauge(platform::DiskFree{c.free, kTotal});
        EXPECT_EQ(gauge.freePercent, c.percent) << c.free;
        EXPECT_EQ(gauge.litPictures, c.lit) << c.free;
        for (int i = 0; i < dvr::kGaugePictures; ++i) {
            // lit[i] is true exactly for the first litPictures entries and false for the rest.
            EXPECT_EQ(gauge.lit[i], i < c.lit) << c.free << " picture " << i;
        }
    }
}

TEST(DiskGauge, LabelShowsTheFreeSpaceAlsoOnLargeDisks) {
    struct Case {
        uint64_t free;
        const char* text;
    };
    // The label is free bytes over ten kUnits, cut to one decimal and never below 1.0. For
    // example, 12.5 kUnits is 1.25, which shows as "1.2", and 4,000,000,000,000 / 1,024,000,000 =
    // 3906.25, which shows as "3906.2".
    const Case cases[] = {
        {0, "1.0"},
        {50'000'000, "1.0"},  // less than one unit shows as 1.0
        {10 * kUnit, "1.0"},
        {12 * kUnit + kUnit / 2, "1.2"},
        {9000 * kUnit, "900.0"},
        {9001 * kUnit, "900.1"},
        {4'000'000'000'000, "3906.2"},                           // 4 TB free
        {uint64_t(100) * 1000 * 1000 * 1000 * 1000, "97656.2"},  // 100 TB free
    };
    for (const Case& c : cases) {
        // Twice free plus one keeps total nonzero and above free in every row, including free 0.
        const uint64_t total = c.free * 2 + 1;
        EXPECT_EQ(dvr::ComputeDiskGauge(platform::DiskFree{c.free, total}).freeText, c.text)
            << c.free;
    }
}

TEST(DiskGauge, UnmeasurableDriveAndExtremeFigures) {
    // An unmeasurable drive gives the same figures as an empty one: 0%, one lit picture and the
    // label "1.0".
    const dvr::DiskGauge unknown = dvr::ComputeDiskGauge(std::nullopt);
    EXPECT_EQ(unknown.freePercent, 0);
    EXPECT_EQ(unknown.litPictures, 1);
    EXPECT_EQ(unknown.freeText, "1.0");

    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    EXPECT_EQ(dvr::FreePercent(kMax / 2 + 1, kMax), 50);  // free x 100 does not overflow
    EXPECT_EQ(dvr::FreePercent(kMax, kMax), 100);
    // A zero total yields 0 rather than a division by zero.
    EXPECT_EQ(dvr::FreePercent(5, 0), 0);
    EXPECT_EQ(dvr::ComputeDiskGauge(platform::DiskFree{kMax, kMax}).litPictures, 10);
}

}  // namespace
