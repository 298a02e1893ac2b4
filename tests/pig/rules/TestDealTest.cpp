/*
 * Checks the reader of prepared deals, first on text alone and then through a file loaded into an
 * engine. A deal is four blank-separated tokens, one for each seat, with cards written as
 * [suit,value]. The rejected texts are mostly the good one with a single change, so each isolates
 * one rule.
 */
#include "pig/rules/TestDeal.h"

#include "PigCards.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace pig {
namespace {

// Seat k holds suit k + 1 from two to ace.
std::string wholeDeckText()
{
    std::string text;
    for (int suit = 1; suit <= 4; ++suit) {
        for (int value = 2; value <= 14; ++value)
            text += "[" + std::to_string(suit) + "," + std::to_string(value) + "],";
        // The blank ends a seat's token; the line break closes the last one. Every card, including
        // the last of a token, is followed by a comma.
        text += suit < 4 ? " " : "\n";
    }
    return text;
}

TEST(PigTestDeal, Parse)
{
    const std::string good = wholeDeckText();
    std::string duplicate = good;
    // The replacement has the same length and leaves 13 cards in the token, so only the repeated
    // card can cause the refusal.
    duplicate.replace(duplicate.find("[1,3]"), 5, "[1,2]");
    std::string badValue = good;
    // Values run from 2 to 14, so 1 lies just below the range.
    badValue.replace(badValue.find("[1,3]"), 5, "[1,1]");
    std::string longToken = good;
    longToken.insert(longToken.find(' '), std::string(40, ','));
    struct Row {
        const char* name;
        std::string text;
        bool accepted;
    } rows[] = {
        {"whole deck", good, true},
        {"whole deck without the last commas", [&] {
             std::string s = good;
             // Drops the comma before each blank. Each pass removes one match, so the loop ends;
             // the fourth token is followed by a line break and keeps its comma.
             for (size_t p; (p = s.find("], ")) != std::string::npos;)
                 s.replace(p, 3, "] ");
             return s;
         }(), true},
        {"three tokens", good.substr(0, good.rfind(' ')), false},
        {"five tokens", good + " [1,2],", false},
        {"a card twice", duplicate, false},
        {"a card out of range", badValue, false},
        {"a token too long", longToken, false},
        {"a number too long", "[001,2]," + good.substr(6), false},
        {"empty", "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TestDeal::parse(row.text).has_value(), row.accepted);
    }
}

TEST(PigTestDeal, LoadDealsTheTokensToTheSeats)
{
    testsupport::TempFolder folder("pig-deal");
    const std::string path = (folder / "cards.txt").string();
    // The unnamed stream is destroyed at the end of the statement, which writes out and closes the
    // file before load reads it.
    std::ofstream(path) << wholeDeckText();
    CGameAL g;
    g.resetForDeal();
    g.setSeats(11, 22, 33, 44);
    ASSERT_TRUE(TestDeal::load(g, path));
    for (int s = 0; s < 4; ++s) {
        ASSERT_EQ(g.seats[s].hand.count(), 13u);
        EXPECT_EQ(g.seats[s].hand.countSuit(static_cast<uint32_t>(s + 1)), 13u);
        EXPECT_EQ(g.seats[s].hand[0], CCard(2, static_cast<uint32_t>(s + 1)));
    }
    // Loading also records the holders: spades are suit 1 at seat 0, clubs suit 3 at seat 2.
    EXPECT_EQ(g.pigHolderAtDeal, 11u);
    EXPECT_EQ(g.clubTwoHolderAtDeal, 33u);

    // The padding alone is as long as the limit, so deck and padding together exceed it whatever
    // the deck's length.
    std::ofstream(path) << wholeDeckText() << std::string(TestDeal::kMaxFileBytes, ' ');
    EXPECT_FALSE(TestDeal::load(g, path));
    std::remove(path.c_str());
    EXPECT_FALSE(TestDeal::load(g, path));
}

}
}
