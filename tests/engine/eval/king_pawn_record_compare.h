// Field-by-field comparisons of king-pawn records, for the tests that check a record against an
// expected one, a slow reference or a record made another way. Each names the first field that
// differs.
#pragma once

#include <gtest/gtest.h>

#include "engine/eval/evaluator.h"

namespace varnek::test {

// The fields every record holds, whatever parts were left out: the endgame king value, the file
// flags and both sides' passed-pawn values.
inline ::testing::AssertionResult sameCommonFields(const KingPawnInfo& got, const KingPawnInfo& want) {
    if (got.kingEndgame != want.kingEndgame)
        return ::testing::AssertionFailure() << "kingEndgame " << got.kingEndgame << ", wanted " << want.kingEndgame;
    for (int f = 0; f < 8; ++f)
        if (got.fileFlags[f] != want.fileFlags[f])
            return ::testing::AssertionFailure() << "fileFlags of file " << f << ": " << int(got.fileFlags[f])
                                                 << ", wanted " << int(want.fileFlags[f]);
    if (got.passedValueW != want.passedValueW || got.passedValueB != want.passedValueB)
        return ::testing::AssertionFailure() << "passed values " << got.passedValueW << "/" << got.passedValueB
                                             << ", wanted " << want.passedValueW << "/" << want.passedValueB;
    return ::testing::AssertionSuccess();
}

// The middlegame part: the king's middlegame value and both shelters, with their thirds.
inline ::testing::AssertionResult sameMiddlegameFields(const KingPawnInfo& got, const KingPawnInfo& want) {
    if (got.kingMiddlegame != want.kingMiddlegame || got.shelterW != want.shelterW || got.shelterB != want.shelterB)
        return ::testing::AssertionFailure() << "middlegame part " << got.kingMiddlegame << "/" << got.shelterW << "/"
                                             << got.shelterB << ", wanted " << want.kingMiddlegame << "/"
                                             << want.shelterW << "/" << want.shelterB;
    if (got.shelterThirdW != want.shelterThirdW || got.shelterThirdB != want.shelterThirdB)
        return ::testing::AssertionFailure() << "shelter thirds " << int(got.shelterThirdW) << "/" << int(got.shelterThirdB)
                                             << ", wanted " << int(want.shelterThirdW) << "/" << int(want.shelterThirdB);
    return ::testing::AssertionSuccess();
}

// Every field.
inline ::testing::AssertionResult sameRecord(const KingPawnInfo& got, const KingPawnInfo& want) {
    if (::testing::AssertionResult common = sameCommonFields(got, want); !common) return common;
    if (::testing::AssertionResult middlegame = sameMiddlegameFields(got, want); !middlegame) return middlegame;
    if (got.pawnEnding != want.pawnEnding)
        return ::testing::AssertionFailure() << "pawnEnding " << got.pawnEnding << ", wanted " << want.pawnEnding;
    return ::testing::AssertionSuccess();
}

}  // namespace varnek::test
