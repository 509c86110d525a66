// The bridge's per-file states, which keep the file found last: every
// sequence of finds, makes and erases over a few descriptions answers as a
// plain map does, whichever file was found last.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <random>
#include <string>

#include "mfbridge/reads/filestates.h"

namespace {

using ks::mfbridge::FileStates;

TEST(BridgeFileStates, EveryMixOfFindsMakesAndErasesAnswersAsAPlainMap) {
    std::array<unsigned char, 3> fcds{};
    const std::array<const unsigned char*, 4> addresses = {&fcds[0], &fcds[1], &fcds[2], nullptr};
    FileStates<std::string> states;
    std::map<const unsigned char*, std::string> model;
    std::mt19937 random(20261215);
    for (int step = 0; step < 20000; ++step) {
        const unsigned char* fcd = addresses[random() % addresses.size()];
        const std::string context = "step " + std::to_string(step);
        switch (random() % 4) {
            case 0: {
                const std::string* found = states.Find(fcd);
                const auto expected = model.find(fcd);
                ASSERT_EQ(found != nullptr, expected != model.end()) << context;
                if (found != nullptr) {
                    ASSERT_EQ(*found, expected->second) << context;
                }
                break;
            }
            case 1:
                ASSERT_EQ(states.Get(fcd), model[fcd]) << context;
                break;
            case 2: {
                // A state changed through one call is the state the next finds.
                const std::string mark = std::to_string(step);
                states.Get(fcd) += mark;
                model[fcd] += mark;
                break;
            }
            default:
                states.Erase(fcd);
                model.erase(fcd);
                break;
        }
    }
}

TEST(BridgeFileStates, AFileErasedAndMadeAgainStartsFromANewState) {
    std::array<unsigned char, 2> fcds{};
    FileStates<std::string> states;
    states.Get(&fcds[0]) = "first open";
    states.Get(&fcds[1]) = "other file";
    ASSERT_NE(states.Find(&fcds[0]), nullptr);
    states.Erase(&fcds[0]);
    EXPECT_EQ(states.Find(&fcds[0]), nullptr);
    EXPECT_EQ(states.Get(&fcds[0]), "");
    ASSERT_NE(states.Find(&fcds[1]), nullptr);
    EXPECT_EQ(*states.Find(&fcds[1]), "other file");
    // Erasing a file other than the one found last leaves that one found.
    states.Erase(&fcds[0]);
    EXPECT_EQ(*states.Find(&fcds[1]), "other file");
    EXPECT_EQ(states.Find(&fcds[0]), nullptr);
}

}  // namespace
