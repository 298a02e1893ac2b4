/*
 * Tests the card rules that the game builds on: which lists form a play, which play beats another,
 * how strong a hand is for calling, and which play a hint offers. Most tests are tables of small
 * hands run through one or two CardList methods, with the row name traced on failure. Cards are
 * written {value, suit}; 15 is a two, 16 the small joker and 17 the big joker. Several results
 * depend on the order of the list, so the sorting tests also cover what the searches rely on.
 */
#include "crest/rules/CardList.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

using crest::CardList;
using crest::CCard;
using crest::PlayKind;

namespace {

// Keeps the written order and also adds {0, 0} cards, which the sorting tests need as gaps.
CardList cards(std::initializer_list<CCard> list)
{
    CardList l;
    for (const CCard& c : list)
        l.add(c);
    return l;
}

std::string show(const CardList& l)
{
    std::string s;
    for (const CCard& c : l)
        s += std::to_string(c.value) + "/" + std::to_string(c.suit) + " ";
    return s;
}

}

TEST(CrestCardList, PlayKinds)
{
    // The suit and value limits are tested on single cards only: suits 0 and 5 and values 2 and 18
    // give no play. Larger plays need equal values, with one exception, the two jokers, which form
    // a pair in either order. Two empty cards have equal values and so count as a pair.
    struct Row {
        const char* name;
        CardList play;
        PlayKind kind;
    } rows[] = {
        {"empty", cards({}), PlayKind::None},
        {"single", cards({{9, 2}}), PlayKind::Single},
        {"red ace single", cards({{14, 1}}), PlayKind::Single},
        {"big joker single", cards({{17, 1}}), PlayKind::Single},
        {"single suit 0", cards({{9, 0}}), PlayKind::None},
        {"single suit 5", cards({{9, 5}}), PlayKind::None},
        {"single value 2", cards({{2, 1}}), PlayKind::None},
        {"single value 18", cards({{18, 1}}), PlayKind::None},
        {"pair", cards({{13, 1}, {13, 3}}), PlayKind::Pair},
        {"joker pair", cards({{16, 1}, {17, 1}}), PlayKind::Pair},
        {"joker pair reversed", cards({{17, 1}, {16, 1}}), PlayKind::Pair},
        {"small joker and two", cards({{16, 1}, {15, 2}}), PlayKind::None},
        {"two values", cards({{13, 1}, {12, 1}}), PlayKind::None},
        {"empty-card pair", cards({{0, 0}, {0, 0}}), PlayKind::Pair},
        {"triple", cards({{12, 1}, {12, 2}, {12, 3}}), PlayKind::Triple},
        {"broken triple", cards({{12, 1}, {12, 2}, {13, 3}}), PlayKind::None},
        {"four", cards({{15, 1}, {15, 2}, {15, 3}, {15, 4}}), PlayKind::Four},
        {"five", cards({{12, 1}, {12, 2}, {12, 3}, {12, 4}, {12, 1}}), PlayKind::None},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.play.playKind(), r.kind);
        EXPECT_EQ(r.play.isPlay(), r.kind != PlayKind::None);
    }
}

TEST(CrestCardList, Outranks)
{
    // A play wins only against a valid play of the same size and with a higher value, so a triple
    // of aces does not beat a pair and equal values do not beat each other. Twos at 15 stand above
    // aces at 14, and the joker pair stands above the twos.
    struct Row {
        const char* name;
        CardList play;
        CardList standing;
        bool outranks;
    } rows[] = {
        {"higher single", cards({{13, 2}}), cards({{12, 1}}), true},
        {"equal single", cards({{12, 2}}), cards({{12, 1}}), false},
        {"two over red ace", cards({{15, 2}}), cards({{14, 1}}), true},
        {"joker over red ace", cards({{16, 1}}), cards({{14, 1}}), true},
        {"twos over aces", cards({{15, 1}, {15, 2}}), cards({{14, 3}, {14, 4}}), true},
        {"jokers over twos", cards({{17, 1}, {16, 1}}), cards({{15, 1}, {15, 2}}), true},
        {"jokers small first over twos", cards({{16, 1}, {17, 1}}), cards({{15, 1}, {15, 2}}), true},
        {"lower pair", cards({{12, 1}, {12, 2}}), cards({{13, 1}, {13, 2}}), false},
        {"triple against pair", cards({{14, 1}, {14, 2}, {14, 3}}), cards({{12, 1}, {12, 2}}), false},
        {"pair against single", cards({{15, 1}, {15, 2}}), cards({{12, 1}}), false},
        {"broken pair against pair", cards({{15, 1}, {14, 2}}), cards({{12, 1}, {12, 2}}), false},
        {"four over four", cards({{13, 1}, {13, 2}, {13, 3}, {13, 4}}),
         cards({{12, 1}, {12, 2}, {12, 3}, {12, 4}}), true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.play.outranks(r.standing), r.outranks);
        // The two methods must be exact opposites, also when the sizes differ or the play is
        // broken.
        EXPECT_EQ(r.play.doesNotOutrank(r.standing), !r.outranks);
    }
}

TEST(CrestCardList, CallStrengthAndCastOffSets)
{
    // In these rows a joker adds one and holding two or more twos adds one more: both jokers with
    // three twos give 1 + 1 + 1 = 3, and a lone two gives 0. Strength alone does not make a
    // cast-off set. The accepted sets are the big joker, both jokers, and both jokers with exactly
    // two twos, so two big jokers have strength 2 but are refused.
    struct Row {
        const char* name;
        CardList hand;
        uint32_t strength;
        bool castOff;
    } rows[] = {
        {"both jokers, three twos", cards({{15, 1}, {15, 2}, {15, 3}, {16, 1}, {17, 1}}), 3, false},
        {"one two", cards({{15, 1}, {12, 2}}), 0, false},
        {"two twos", cards({{15, 1}, {15, 2}}), 1, false},
        {"big joker alone", cards({{17, 1}}), 1, true},
        {"small joker alone", cards({{16, 1}}), 1, false},
        {"both jokers", cards({{16, 1}, {17, 1}}), 2, true},
        {"jokers and one two", cards({{16, 1}, {17, 1}, {15, 3}}), 2, false},
        {"jokers and two twos", cards({{17, 1}, {16, 1}, {15, 3}, {15, 4}}), 3, true},
        {"jokers and two aces", cards({{17, 1}, {16, 1}, {14, 3}, {14, 4}}), 2, false},
        {"two big jokers", cards({{17, 1}, {17, 2}}), 2, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.hand.callStrength(), r.strength);
        EXPECT_EQ(r.hand.isCastOffSet(), r.castOff);
    }
}

TEST(CrestCardList, CountOfValueSeesOnlyTheFirstRun)
{
    CardList l = cards({{15, 1}, {3, 1}, {15, 2}});
    // Counting stops where the first run of 15 ends, at the 3, so the hand has to be sorted before
    // the count covers all cards of a value.
    EXPECT_EQ(l.countOfValue(15), 1u);
    EXPECT_EQ(l.countOfValue(9), 0u);
    l.sortByValue();
    EXPECT_EQ(l.countOfValue(15), 2u);
}

TEST(CrestCardList, SortsDropEmptyCardsAndKeepOrderOfEquals)
{
    CardList l = cards({{13, 2}, {0, 0}, {12, 4}, {13, 1}, {0, 0}, {12, 3}});
    l.sortByValue();
    // The sort is ascending and stable: 12/4 stood before 12/3 and stays there. Two of the six
    // cards were empty, so the count drops to 4 and slot 4 must be cleared.
    EXPECT_EQ(l, cards({{12, 4}, {12, 3}, {13, 2}, {13, 1}})) << show(l);
    EXPECT_EQ(l[4], CCard::empty());

    CardList dest = cards({{14, 1}, {0, 0}});
    // The copy adds to what dest already holds and sorts the result in descending order. The card
    // already in dest, 14/1, stays ahead of the added 14/3, and the empty card is dropped.
    cards({{12, 2}, {17, 1}, {14, 3}}).copySortedTo(dest);
    EXPECT_EQ(dest, cards({{17, 1}, {14, 1}, {14, 3}, {12, 2}})) << show(dest);
}

TEST(CrestCardList, RedAceAndBigJoker)
{
    EXPECT_TRUE(cards({{12, 1}, {14, 1}}).holdsCrestAce());
    // Only the ace of suit 1 counts as the crest ace; aces of other suits do not.
    EXPECT_FALSE(cards({{14, 2}, {14, 3}}).holdsCrestAce());
    EXPECT_TRUE(cards({{12, 1}, {17, 1}}).hasBigJoker());
    EXPECT_FALSE(cards({{16, 1}}).hasBigJoker());
}

TEST(CrestCardList, HintSearch)
{
    // The hint has the size of the standing play and the lowest value that beats it; an empty
    // standing list asks for the lowest single card. For the pair row the hand sorts to 13/3 13/1
    // 15/1 15/2, so the 13s are offered against the 12s. Jokers are offered as a pair only when no
    // ordinary pair will do, and a larger group may be split to serve a triple.
    struct Row {
        const char* name;
        CardList hand;
        CardList standing;
        CardList hint;
    } rows[] = {
        {"lead takes the lowest", cards({{15, 1}, {12, 3}, {14, 2}}), cards({}), cards({{12, 3}})},
        {"empty hand", cards({}), cards({{12, 1}}), cards({})},
        {"lowest beating single", cards({{15, 1}, {12, 3}, {14, 2}}), cards({{13, 1}}), cards({{14, 2}})},
        {"no beating single", cards({{12, 3}, {13, 2}}), cards({{17, 1}}), cards({})},
        {"one card against a pair", cards({{15, 1}}), cards({{12, 1}, {12, 2}}), cards({})},
        {"lowest beating pair", cards({{15, 1}, {13, 3}, {15, 2}, {13, 1}}), cards({{12, 1}, {12, 2}}),
         cards({{13, 3}, {13, 1}})},
        {"jokers when no pair beats", cards({{17, 1}, {12, 3}, {16, 1}}), cards({{15, 1}, {15, 2}}),
         cards({{16, 1}, {17, 1}})},
        {"ordinary pair before jokers", cards({{17, 1}, {14, 3}, {16, 1}, {14, 4}}), cards({{13, 1}, {13, 2}}),
         cards({{14, 3}, {14, 4}})},
        {"nothing beats the joker pair", cards({{15, 1}, {15, 2}, {15, 3}}), cards({{17, 1}, {16, 1}}), cards({})},
        {"triple", cards({{14, 1}, {14, 2}, {13, 1}, {14, 3}}), cards({{12, 1}, {12, 2}, {12, 3}}),
         cards({{14, 1}, {14, 2}, {14, 3}})},
        {"four serves a triple", cards({{13, 1}, {13, 2}, {13, 3}, {13, 4}}), cards({{12, 1}, {12, 2}, {12, 3}}),
         cards({{13, 1}, {13, 2}, {13, 3}})},
        {"no joker triple", cards({{16, 1}, {17, 1}, {12, 4}}), cards({{12, 1}, {12, 2}, {12, 3}}), cards({})},
        {"three never serve a four", cards({{14, 1}, {14, 2}, {14, 3}}),
         cards({{12, 1}, {12, 2}, {12, 3}, {12, 4}}), cards({})},
        {"four", cards({{15, 1}, {15, 2}, {15, 3}, {15, 4}}), cards({{12, 1}, {12, 2}, {12, 3}, {12, 4}}),
         cards({{15, 1}, {15, 2}, {15, 3}, {15, 4}})},
        {"standing play no play", cards({{15, 1}}), cards({{12, 1}, {13, 1}}), cards({})},
    };
    // The rows are not const because the search reorders the hand it is called on.
    for (Row& r : rows) {
        SCOPED_TRACE(r.name);
        CardList hint;
        r.hand.findBeatingPlay(r.standing, hint);
        EXPECT_EQ(hint, r.hint) << show(hint);
    }
}

TEST(CrestCardList, HintSearchSortsTheHand)
{
    CardList hand = cards({{15, 1}, {12, 3}, {14, 2}});
    CardList hint;
    hand.findBeatingPlay(cards({{13, 1}}), hint);
    // Callers see this side effect: the hand stays in ascending order after the search, even
    // though only the hint was asked for.
    EXPECT_EQ(hand, cards({{12, 3}, {14, 2}, {15, 1}}));
}
