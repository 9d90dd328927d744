#pragma once
// The vector type of one processor level and the few operations on it that
// the unit rules and the kernels share.
//
// This header is compiled once for every processor level the engine has a
// kernel set for (see kernels/KernelSet.h), each time in a namespace of its
// own named by TOLVANE_KERNEL_LEVEL, and once more for the engine's shared
// code. Width is the natural vector of the level: 8 doubles with AVX-512, 4
// with AVX2, 2 with SSE2. Rows are laid out in blocks of BlockWidth (8)
// doubles, a whole number of vectors at every level.

#include "Array2D.h"

#include <cstdint>

#include <immintrin.h>

#ifndef TOLVANE_KERNEL_LEVEL
#define TOLVANE_KERNEL_LEVEL shared
#endif

namespace tolvane::kernels {
inline namespace TOLVANE_KERNEL_LEVEL {

#if defined(__AVX512F__) && defined(__AVX512DQ__)
inline constexpr int Width = 8;
inline constexpr int VectorRegisters = 32;
#elif defined(__AVX2__)
inline constexpr int Width = 4;
inline constexpr int VectorRegisters = 16;
#else
inline constexpr int Width = 2;
inline constexpr int VectorRegisters = 16;
#endif
static_assert(BlockWidth % Width == 0, "a row block holds whole vectors");

using Vec = double __attribute__((vector_size(Width * sizeof(double))));
using Bits = std::uint64_t __attribute__((vector_size(Width * sizeof(double))));
using Lanes = std::int64_t __attribute__((vector_size(Width * sizeof(double))));

// Every vector the kernels move starts a whole number of vectors after a
// 64-byte boundary, so vectors are moved with aligned loads and stores.
using AlignedVec = double __attribute__((vector_size(Width * sizeof(double)), may_alias));

inline Vec Load(const double* p) { return *reinterpret_cast<const AlignedVec*>(p); }

inline void Store(double* p, Vec v) { *reinterpret_cast<AlignedVec*>(p) = v; }

// Vectors needed to hold columns 1..lastColumn.
constexpr int VectorsFor(int lastColumn) { return (lastColumn + Width - 1) / Width; }

// a in every lane (not formed as a + 0, which would turn -0 into +0).
inline Vec Broadcast(double a) { return __builtin_shuffle(Vec{a}, Lanes{}); }

// Lane `lane` of v in every lane.
inline Vec BroadcastLane(Vec v, int lane) { return __builtin_shuffle(v, Lanes{} + lane); }

// True when every lane holds a finite value: v - v is 0 in finite lanes and a
// NaN in the others.
inline bool AllFinite(Vec v)
{
#if defined(__AVX512F__) && defined(__AVX512DQ__)
    return _mm512_fpclass_pd_mask((__m512d)v, 0x99) == 0;   // no NaN and no infinity of either sign
#elif defined(__AVX2__)
    const __m256d d = _mm256_sub_pd((__m256d)v, (__m256d)v);
    return _mm256_movemask_pd(_mm256_cmp_pd(d, d, _CMP_UNORD_Q)) == 0;
#else
    const __m128d d = _mm_sub_pd((__m128d)v, (__m128d)v);
    return _mm_movemask_pd(_mm_cmpunord_pd(d, d)) == 0;
#endif
}

// True when low <= v <= high in every lane (false for a NaN).
inline bool AllWithin(Vec v, double low, double high)
{
#if defined(__AVX512F__) && defined(__AVX512DQ__)
    const __m512d x = (__m512d)v;
    return (_mm512_cmp_pd_mask(x, _mm512_set1_pd(low), _CMP_GE_OQ)
            & _mm512_cmp_pd_mask(x, _mm512_set1_pd(high), _CMP_LE_OQ))
        == 0xff;
#elif defined(__AVX2__)
    const __m256d x = (__m256d)v;
    const __m256d within = _mm256_and_pd(_mm256_cmp_pd(x, _mm256_set1_pd(low), _CMP_GE_OQ),
                                         _mm256_cmp_pd(x, _mm256_set1_pd(high), _CMP_LE_OQ));
    return _mm256_movemask_pd(within) == 0xf;
#else
    const __m128d x = (__m128d)v;
    const __m128d within = _mm_and_pd(_mm_cmpge_pd(x, _mm_set1_pd(low)), _mm_cmple_pd(x, _mm_set1_pd(high)));
    return _mm_movemask_pd(within) == 0x3;
#endif
}
}   // namespace TOLVANE_KERNEL_LEVEL
}   // namespace tolvane::kernels
