// Keys and entry sizes of the evaluator's four caches.
#pragma once

#include <cstdint>

#include "engine/eval/evaluator.h"

namespace varnek {

// The material signature is only one word: it fills both halves of the cache key, so its slot
// is the signature itself AND the mask.
inline constexpr uint64_t materialCacheKey(uint32_t materialKey) {
    return (static_cast<uint64_t>(materialKey) << 32) | materialKey;
}

// Entry sizes in bytes, key included; the hash budget divides the memory with these.
inline constexpr uint64_t EVAL_CACHE_ENTRY_BYTES = sizeof(EvalCache::Entry);
inline constexpr uint64_t PAWN_CACHE_ENTRY_BYTES = sizeof(PawnCache::Entry);
inline constexpr uint64_t KING_PAWN_CACHE_ENTRY_BYTES = sizeof(KingPawnCache::Entry);
inline constexpr uint64_t MATERIAL_CACHE_ENTRY_BYTES = sizeof(MaterialCache::Entry);
static_assert(EVAL_CACHE_ENTRY_BYTES == 12);
static_assert(PAWN_CACHE_ENTRY_BYTES == 64);
static_assert(KING_PAWN_CACHE_ENTRY_BYTES == 32);
static_assert(MATERIAL_CACHE_ENTRY_BYTES == 16);

}  // namespace varnek
