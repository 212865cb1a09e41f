// The first largest of a run of unsigned 32-bit keys. The quiet-move picks look for it among the
// history counters of every move left, up to five times per list, so where SSE2 is there it
// looks at four keys at a time.
#pragma once

#include <bit>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace varnek {

namespace largest_key {

#if defined(__SSE2__)
// SSE2 compares signed numbers only: keys are compared with their top bit flipped, which turns
// the unsigned order into the signed one.
inline __m128i loadFlipped(const uint32_t* keys) {
    return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(keys)), _mm_set1_epi32(INT32_MIN));
}

inline __m128i maxOf(__m128i a, __m128i b) {
    const __m128i aGreater = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(aGreater, a), _mm_andnot_si128(aGreater, b));
}

// The largest key of keys[first..end), end - first >= 4, four at a time. The last group is the
// four keys that end at `end`: it may overlap the group before it, which a maximum does not
// mind, and it spares a loop over the keys that do not fill a group.
inline uint32_t largestInGroups(const uint32_t* keys, int first, int end) {
    __m128i best = loadFlipped(keys + end - 4);
    for (int i = first; i < end - 4; i += 4) best = maxOf(best, loadFlipped(keys + i));
    best = maxOf(best, _mm_shuffle_epi32(best, _MM_SHUFFLE(1, 0, 3, 2)));
    best = maxOf(best, _mm_shuffle_epi32(best, _MM_SHUFFLE(2, 3, 0, 1)));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(best)) ^ 0x80000000u;
}

// The first place of `key` in keys[first..end), end - first >= 4, which holds it: groups of four
// from `first`, the last one again the four that end at `end` (a place it shares with the group
// before it would have been found there first).
inline int placeInGroups(const uint32_t* keys, int first, int end, uint32_t key) {
    const __m128i wanted = _mm_set1_epi32(static_cast<int>(key));
    for (int i = first;; i += 4) {
        if (i > end - 4) i = end - 4;
        const __m128i equal = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + i)), wanted);
        if (const int lanes = _mm_movemask_ps(_mm_castsi128_ps(equal))) return i + std::countr_zero(unsigned(lanes));
    }
}
#endif

}  // namespace largest_key

// The index of the first largest key in keys[first..end); first < end.
inline int indexOfFirstLargest(const uint32_t* keys, int first, int end) {
#if defined(__SSE2__)
    if (end - first >= 4) {
        const uint32_t largest = largest_key::largestInGroups(keys, first, end);
        return largest_key::placeInGroups(keys, first, end, largest);
    }
#endif
    int at = first;
    for (int i = first + 1; i < end; ++i)
        if (keys[i] > keys[at]) at = i;
    return at;
}

}  // namespace varnek
