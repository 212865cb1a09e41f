// The mate-in-one test of one side, and the collectors of the checking moves it meets on the way.
//
// Nothing is made: a candidate check is written into the board's square array (the piece on its
// target, EMPTY on its origin), tested, and the two squares are put back. The attack masks keep
// describing the position before the move; the tests of the position after it read the array.
// A mate is claimed only when every defence is ruled out (the tests are sufficient, not
// complete: some mates are missed, none is invented).
#pragma once

#include "engine/search/array_attacks.h"
#include "engine/search/searcher.h"

namespace varnek {

// With Collect false only the answer is wanted: the candidates that do not mate are not looked
// at again for the check list, which stays empty.
template <int Us, bool Collect = true>
class MateFinder {
public:
    using S = Side<Us>;
    static constexpr int Them = S::them;
    using Mine = ArrayAttacks<Us>;
    using Theirs = ArrayAttacks<Them>;

    explicit MateFinder(Searcher& searcher)
        : s(searcher),
          b(*searcher.board),
          a(b.pieceAt),
          k(b.kingSquare[Them]),
          K(b.kingSquare[Us]),
          own(S::ownAttacks(b)),
          enemy(S::enemyAttacks(b)),
          enemyKingBit(b.typeMask[S::enemy(KING)]) {}

    bool run();

private:
    // A candidate written into the array for the length of a scope.
    class Trial {
    public:
        Trial(uint8_t* a, int from, int to, uint8_t code) : a_(a), from_(from), to_(to), fromCode_(a[from]), toCode_(a[to]) {
            a[to] = code;
            a[from] = EMPTY;
        }
        ~Trial() {
            a_[to_] = toCode_;
            a_[from_] = fromCode_;
        }
        Trial(const Trial&) = delete;
        Trial& operator=(const Trial&) = delete;

    private:
        uint8_t* a_;
        int from_, to_;
        uint8_t fromCode_, toCode_;
    };

    // ---- Tests on the array (mate_in_one.cpp) ----
    bool noFlight(int origin, int to, bool liftKing);
    bool revealedBlock(int origin, int checkerSquare) const;
    bool between(int sq, int checkerSquare) const;
    bool sliderChecks(bool diagonal);
    bool directSliderCheck(int origin, int t, bool diagonal);
    bool discoveredChecks(int origin, int slider, int d);
    bool tryDiscovered(int origin, int to, uint8_t code, int slider, int d);
    bool knightChecks();
    bool pawnChecks();
    bool tryPawnPush(int from, int t);
    bool tryPawnCapture(int from, int t);
    bool promotions();
    bool tryPromotion(int from, int to);

    // ---- Collectors (check_collectors.cpp): run while the candidate is on the array ----
    void collectPawnPush(Move m);
    void collectKnight(Move m);
    void collectSlider(Move m, bool diagonal);
    void collectDiscovered(Move m);

    // Our king is attacked once the candidate that left `origin` (not the king) stands on the
    // array. run() answers before the tests when we are in check, so only the line through
    // origin can have opened.
    bool exposesOwnKing(int origin) const { return Theirs::anyAfterVacating(a, K, origin); }
    bool undefendedEnemy(int sq) const { return S::isEnemy(a[sq]) && a[sq] != S::enemy(KING) && enemy[sq] == 0; }
    static Move moveOf(int from, uint8_t code, int to, uint8_t victim, bool promotion = false) {
        uint8_t flags = victim == EMPTY ? EMPTY : static_cast<uint8_t>(CAPTURE | victim);
        if (promotion) flags = static_cast<uint8_t>(flags | PROMOTION);
        return Move{uint8_t(from), code, uint8_t(to), flags};
    }
    bool listFull() const { return b.list->checkCount >= MAX_CHECKS; }

    Searcher& s;
    CVBoard& b;
    uint8_t* a;
    const int k;  // the enemy king
    const int K;  // our king
    const uint16_t* own;
    const uint16_t* enemy;
    const uint16_t enemyKingBit;
};

}  // namespace varnek
