// Material balance: every endgame class, every imbalance rule and correction, the flags and the
// phase, each also seen from the other side of the board.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/eval_position.h"
#include "tests/support/material_fen.h"
#include "tests/support/mirror.h"

namespace varnek::test {
namespace {

// The class of the colour-flipped position.
constexpr uint8_t mirroredType[21] = {0, 3, 4, 1, 2, 6, 5, 7, 9, 8, 11, 10, 12, 14, 13, 16, 15, 18, 17, 20, 19};

// One row gives the pieces of both sides as letters, capitals for White and small letters for
// Black, and the record they must produce. materialFen turns the two strings into a position, so a
// row fixes the material and leaves the squares to that helper.
struct MaterialCase {
    const char* white;
    const char* black;
    // Counted from White's side, so a lead for Black is negative. Sums keep the corrections
    // visible: 570 + 120 - 20 means a score of 670.
    int score;
    uint8_t flags;
    // Also used as an index into mirroredType, so it must stay within 0 to 20; a new class needs
    // an entry there as well.
    uint8_t type;
    uint8_t phase;
    const char* why;
};

// Flags are compared for equality, not tested bit by bit, so a drawn row with few pieces has to
// name both.
constexpr uint8_t DRAWN_FEW = DRAWN_MATERIAL | FEW_PIECES;

// The rows are played from both sides of the board, so one row covers two classes where the mirror
// differs: bishop against bare king checks class 1 as given and class 3 when flipped.
const MaterialCase materialCases[] = {
    // Endgame classes, one or more positions each.
    {"KR", "K", 570 + 120 - 20, FEW_PIECES, 0, 1, "a: a rook; a rook more with minors equal +120"},
    {"KNP", "KN", 100 - 15, FEW_PIECES, 0, 1, "p: nothing else matches"},
    {"K", "K", 0, DRAWN_FEW, 0, 1, "bare kings fall through to class 0"},
    {"KB", "K", 0, DRAWN_FEW, 1, 1, "c: lone bishop; a lone minor without pawns is set to 0"},
    {"KBP", "K", 505, FEW_PIECES, 1, 1, "bishop and pawn: 340 + 100 + 80 - 15"},
    {"KB", "Kp", -10, FEW_PIECES, 2, 1, "c: the defender has a pawn; set to -10 per pawn"},
    {"K", "Kb", 0, DRAWN_FEW, 3, 1, "d"},
    {"KP", "Kb", 10, FEW_PIECES, 4, 1, "d with pawns"},
    {"KP", "K", 85, FEW_PIECES, 5, 1, "b: White pawns only; +100 is corrected"},
    {"K", "Kp", -85, FEW_PIECES, 6, 1, "b: Black pawns only; -100 is corrected"},
    {"KPPPPPPPP", "Kpppppppp", 0, FEW_PIECES, 7, 1, "b: pawns of both colours"},
    {"KBB", "Kp", 680 - 100 + 80 - 20, FEW_PIECES, 8, 1, "e: bishops against pawns"},
    {"KP", "Kbb", -640, FEW_PIECES, 9, 1, "f"},
    {"KB", "Kn", 17, FEW_PIECES, 10, 1, "g: bishop against knight"},
    {"KN", "Kb", -17, FEW_PIECES, 11, 1, "h"},
    {"KBB", "Kb", 100, FEW_PIECES, 12, 1, "i: bishops only; bishop pair against bishop 120 - 20"},
    {"KBN", "Kbppp", -80, FEW_PIECES, 13, 1, "j: bishop and knight against bishop and three pawns"},
    {"KBPPP", "Kbn", 80, FEW_PIECES, 14, 1, "k"},
    {"KBP", "Kb", 85, FEW_PIECES, 15, 1, "c: bishop and pawn against bishop"},
    {"KBN", "Kbp", 0, FEW_PIECES, 16, 1, "d: bishop and knight against bishop and pawn"},
    {"KBN", "Kbpp", -30, FEW_PIECES, 16, 1, "d: two pawns"},
    {"KBB", "Kn", 330, FEW_PIECES, 17, 1, "l: bishop pair against knight 350 - 20"},
    {"KN", "Kbb", -330, FEW_PIECES, 18, 1, "m"},
    {"K", "Knp", -323 - 100 - 80 + 15, FEW_PIECES, 19, 1, "n: knight and pawn against the bare king"},
    {"KNP", "K", 488, FEW_PIECES, 20, 1, "o"},

    // Queens and rooks equal, White more minor pieces.
    {"KRB", "Kr", 100 - 20, FEW_PIECES, 0, 1, "rook and minor against rook, no pawns"},
    {"KRB", "Krpp", 50, FEW_PIECES, 0, 1, "the same against two pawns"},
    {"KRB", "Krppppppppp", -400 - 25, FEW_PIECES, 0, 1, "nine pawns read the last row"},
    {"KRRB", "Krr", 300 - 20, FEW_PIECES, 0, 2, "two rooks and minor against two rooks"},
    {"KQN", "Kq", 60, FEW_PIECES, 0, 2, "queen and minor against queen"},
    {"KBB", "Knpp", 240 - 20, FEW_PIECES, 13, 1, "bishop pair against knight"},
    {"KBN", "Kn", 120 - 20, FEW_PIECES, 0, 1, "bishop and knight against knight"},
    {"KNN", "Kbpppp", -210, FEW_PIECES, 13, 1, "two knights against bishop, +5 * (4 - 4)"},
    {"KNN", "Knp", 20, FEW_PIECES, 13, 1, "two knights against knight"},
    {"KN", "Kpppppppp", -80, FEW_PIECES, 0, 1, "lone minor against pawns"},
    {"KNN", "Kppp", 70, FEW_PIECES, 0, 1, "two knights against pawns"},
    {"KNN", "K", 0, DRAWN_FEW, 0, 1, "two knights cannot mate"},
    {"KNNN", "K", 969 + 80 - 20, FEW_PIECES, 0, 1, "three knights can"},
    {"KRNP", "Kr", 423 + 80 - 15, FEW_PIECES, 0, 1, "otherwise +80"},

    // Queens equal, rooks one apart.
    {"KBNN", "Kr", 416 + 150 - 20, FEW_PIECES, 0, 1, "minor pieces for a rook"},
    {"KRBB", "Krr", 110 + 190 - 20, FEW_PIECES, 0, 2, "minor pieces for a rook, knights equal"},
    {"KR", "Kbppp", -120, FEW_PIECES, 0, 1, "rook against minor: rookVsMinor[3] + 5"},
    {"KRN", "K", 893 - 80 - 20, FEW_PIECES, 0, 1, "a rook and a minor piece up"},
    {"KRR", "Krb", 90, FEW_PIECES, 0, 1, "the exchange without pawns"},
    {"KRR", "Krbpp", -10, FEW_PIECES, 0, 1, "the exchange against two pawns"},

    // Queens equal, rooks two apart.
    {"KBBBN", "Krr", 203 + 120 - 20, FEW_PIECES, 0, 2, "many minor pieces for two rooks"},

    // Queens apart.
    {"KBBN", "Kq", 83, FEW_PIECES, 0, 1, "three minor pieces for the queen"},
    {"KN", "Kq", -717 - 150 + 20, FEW_PIECES, 0, 1, "one minor piece for the queen"},
    {"KQ", "Krb", 130 + 10 - 20, FEW_PIECES, 0, 1, "queen against rook and minor"},
    {"KQPP", "Krbp", 230 + 50 - 10, FEW_PIECES, 0, 1, "the same with pawns"},

    // Further corrections with minor pieces equal.
    {"KQ", "Krr", -30, FEW_PIECES, 0, 1, "queen against two rooks"},
    {"KQB", "Krr", 240 + 150 - 20, FEW_PIECES, 0, 2, "queen and minor against two rooks"},
    {"KQ", "Kr", 470 + 140 - 20, FEW_PIECES, 0, 1, "queen against rook"},
    {"KQ", "Krbn", -193 - 70 + 20, FEW_PIECES, 0, 1, "queen against rook and two minors"},

    // Flags and phase.
    {"KB", "Kb", 0, DRAWN_FEW, 12, 1, "bishop against bishop"},
    {"KBN", "K", 663 + 80 - 20, FEW_PIECES, 0, 1, "bishop and knight can mate"},
    {"KQRRB", "Kqrrb", 0, 0, 0, 10, "four pieces each are not few"},
    {"KQRRB", "Kqrr", 340 + 80 - 20, FEW_PIECES, 0, 9, "three pieces are few; more minors +80"},
    {"KQQQQ", "Kqqqq", 0, 0, 0, 16, "the phase stops at 16"},
};

// The pieces' part of the units, capped.
int unitsOf(const std::string& pieces) {
    // King and pawns add nothing. "KQRRB" gives 9 + 5 + 5 + 3 = 22, and "Kppp" gives 0.
    int units = 0;
    for (char c : pieces) {
        // Black's strings are in small letters; raising them first lets the same count serve both
        // colours.
        const char u = static_cast<char>(std::toupper(c));
        units += u == 'Q' ? 9 : u == 'R' ? 5 : (u == 'B' || u == 'N') ? 3 : 0;
    }
    // Four queens would make 36 and are cut to 31. A full starting army makes 9 + 10 + 12 = 31 and
    // just reaches the cap.
    return std::min(units, 31);
}

// Checks a row as written, then with colours exchanged. The expectations for the second half are
// derived from the first, so a rule that treats the colours differently fails even if its own row
// passes.
TEST(Material, ConfigurationsAndTheirColourFlips) {
    EvalPosition pos;
    for (const MaterialCase& c : materialCases) {
        const std::string fen = materialFen(c.white, c.black);
        pos.set(fen);
        // Held by value, so the later set() for the flipped position cannot change what was read
        // here.
        const MaterialInfo m = pos.material();
        // EXPECT lets the loop go on after a failure, so one run lists all the rows that a changed
        // rule upsets.
        EXPECT_EQ(m.score, c.score) << c.why << " " << fen;
        EXPECT_EQ(m.flags, c.flags) << c.why;
        EXPECT_EQ(m.endgameType, c.type) << c.why;
        EXPECT_EQ(m.materialPhase, c.phase) << c.why;
        EXPECT_EQ(m.pieceUnits[WHITE], unitsOf(c.white)) << c.why;
        EXPECT_EQ(m.pieceUnits[BLACK], unitsOf(c.black)) << c.why;

        // Exchanging the colours must negate the score and leave flags and phase alone, because
        // those two do not depend on who owns the material.
        pos.set(mirrorFen(fen));
        const MaterialInfo flipped = pos.material();
        EXPECT_EQ(flipped.score, -c.score) << "flipped: " << c.why;
        EXPECT_EQ(flipped.flags, c.flags) << "flipped: " << c.why;
        // Bishop against pawn is class 2; flipped it is pawn against bishop, class 4, which is
        // what mirroredType[2] holds.
        EXPECT_EQ(flipped.endgameType, mirroredType[c.type]) << "flipped: " << c.why;
        EXPECT_EQ(flipped.materialPhase, c.phase) << "flipped: " << c.why;
        // White's pieces in the row belong to Black after the flip, so their units must have
        // changed sides with them.
        EXPECT_EQ(flipped.pieceUnits[BLACK], unitsOf(c.white)) << "flipped: " << c.why;
    }
}

// The balanced full board: equal material cancels to 0, and with more than three pieces a side no
// flag is set.
TEST(Material, StartPosition) {
    EvalPosition pos(START_FEN);
    const MaterialInfo m = pos.material();
    EXPECT_EQ(m.score, 0);
    EXPECT_EQ(m.flags, 0);
    EXPECT_EQ(m.endgameType, 0);
    // The same ceiling that the row with four queens a side reaches.
    EXPECT_EQ(m.materialPhase, 16);
    EXPECT_EQ(m.pieceUnits[WHITE], 31);
    EXPECT_EQ(m.pieceUnits[BLACK], 31);
}

// The phase steps by 300 of non-pawn material above the bare endgame.
TEST(Material, PhaseBoundaries) {
    // The material of both sides is added before the division, and the remainder is dropped: 2440
    // gives 870 / 300 = 2 and 3840 gives 2270 / 300 = 7. The first row lies only 250 above 1570,
    // which would give 0, yet 1 is expected: the phase does not fall below 1.
    struct Case {
        const char *white, *black;
        int phase;
    } cases[] = {
        {"KQRB", "K", 1},   // 1820
        {"KQ", "Kq", 1},    // 1920: (1920 - 1570) / 300
        {"KQR", "Kq", 2},   // 2440
        {"KQQ", "Kqq", 7},  // 3840
    };
    EvalPosition pos;
    for (const Case& c : cases) {
        pos.set(materialFen(c.white, c.black));
        EXPECT_EQ(pos.material().materialPhase, c.phase) << c.white << " " << c.black;
    }
}

}  // namespace
}  // namespace varnek::test
