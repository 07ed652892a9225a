#pragma once
// Bakes a value function defined on a triangle mesh into a texture that covers
// the part of UV space a set of the mesh's triangles occupies (the patch).
//
// Every triangle is rasterised into sample points 0.8 texels apart on the
// texel grid; the samples of one texel are averaged into one, so the function
// runs at most once per covered texel, through its batch form. The values are
// splatted onto one float grid per channel with a normalised Gaussian kernel of
// radius m_nSplatRadius (sigma = r / 3) and divided by the kernel weight that
// each texel received: a covered texel holds the weighted mean of the values
// around it, a texel that no kernel reached holds the default and is left out
// of the mask.
//
// The grid spans the patch's UV box times the resolution s, widened by a border
// of 2 texels and clamped at texel 0 on the low side: texels x0 .. x1 - 1 and
// y0 .. y1 - 1 of a texture of s texels per UV unit. A UV function receives the
// layer UV of a sample, (grid position + (x0, y0)) / s.
//
// A value whose first channel is FLT_MAX marks a sample without a value; it is
// never splatted, nor is a value with a channel that is not finite.
//
// Usual order: SetSource, optionally SetTriangles, SetResolution, a SetFunction
// form, InitializeGrids, EvaluateBatch (or SetBatchValues), SplatBatch,
// GetTexture; InitializeConstant fills a one-colour texture instead. One batch
// is splatted per InitializeGrids. A sampler is used by one thread at a time;
// the mesh, UV source and function are borrowed and must outlive its use.

#include <cstdint>
#include <vector>

#include "wm4/Wm4AxisAlignedBox2.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class IFunctionPointNormalToScalar;
class IFunctionPointNormalToVec4;
class IFunctionUVToVec4;
class IUVSource;
class VFTriangleMesh;

struct PatchSample
{
    Wm4::Vector2f uv;        // grid position in texels
    Wm4::Vector3f position;  // point on the mesh
    Wm4::Vector3f normal;    // unit normal of its triangle
};

class SurfaceUVPatchSampler
{
public:
    enum FunctionType { ScalarFunction = 0, PointNormalFunction = 1, UVFunction = 2 };

    SurfaceUVPatchSampler();
    ~SurfaceUVPatchSampler();

    // Resets the triangle set to every triangle of the mesh.
    void SetSource(const VFTriangleMesh* pMesh, const IUVSource* pUVSource);
    void SetTriangles(const std::vector<unsigned>& vTriangles);
    // Texels per UV unit.
    void SetResolution(unsigned nTexelsPerUnit);

    void SetFunction(const IFunctionPointNormalToVec4* pFunction, const float fDefaults[4]);
    void SetFunction(const IFunctionUVToVec4* pFunction, const float fDefaults[4]);
    void SetScalarFunction(const IFunctionPointNormalToScalar* pFunction, float fDefault);

    // Bounds, empty grids, the triangle samples and the batch (at most one
    // averaged sample per texel, texels in row-major order).
    void InitializeGrids();
    // Evaluates the batch with the function (reports an empty batch).
    void EvaluateBatch();
    // For callers that evaluate the batch themselves: nCount samples of
    // GetChannelCount() floats each, nCount equal to the batch size (reported
    // and refused otherwise).
    void SetBatchValues(const float* pValues, size_t nCount);
    const std::vector<PatchSample>& GetBatchSamplePoints() const { return m_vBatchSamplePoints; }
    // Splats the evaluated batch and normalises the grids.
    void SplatBatch();

    // Width x height x nChannels bytes, row 0 = the lowest v, clamp(trunc(255
    // value), 0, 255). Channels 1 -> 1, 1 -> 4 (the scalar in every byte) and
    // 4 -> 4; any other combination is reported and gives an empty texture of
    // size 0 x 0. pMask receives the per-texel filled flags.
    void GetTexture(std::vector<unsigned char>& vTexture, int& nWidth, int& nHeight, int nChannels,
                    std::vector<bool>* pMask = nullptr) const;
    // The same layout with the float values unchanged.
    void GetTextureFloat(std::vector<float>& vTexture, int& nWidth, int& nHeight, int nChannels,
                         std::vector<bool>* pMask = nullptr) const;
    // Absolute: the grid's texel rectangle (x0, y0, x1, y1) in a texture of the
    // resolution; otherwise (0, 0, width, height).
    void GetPixelBounds(bool bAbsolute, int& x0, int& y0, int& x1, int& y1) const;

    // A one-colour grid over the patch: 1 channel (scalar kind) or 4 channels
    // (point-normal kind) of the given values, every texel filled with weight
    // 1. Other counts keep the current channels and defaults.
    void InitializeConstant(int nChannels, const float* pValues);
    // Maps every value of every channel to (value - min) / range (min = 0 when
    // zero-based; a range of 0 counts as 1). Returns the maximum before.
    float NormalizeValues(bool bZeroBased);
    // Largest value over all texels and channels; -FLT_MAX without texels.
    float GetMaxValue() const;
    // False when the first value is the no-value marker FLT_MAX.
    bool IsValidValue(const float* pValues) const;

    // InitializeGrids + EvaluateBatch + SplatBatch without keeping the batch.
    void Sample();
    void SampleScalarFunction(const IFunctionPointNormalToScalar* pFunction, float fDefault);
    void SampleFunction(const IFunctionPointNormalToVec4* pFunction, const float fDefaults[4]);
    void SampleScalarFunctionBatched(const IFunctionPointNormalToScalar* pFunction, float fDefault);
    // Adds every sample of texel (x, y), each evaluated singly, to the grid
    // sums with weight 1 per valid value (before SplatBatch normalises them).
    void AccumulateTexel(int x, int y);

    int GetGridWidth() const { return m_nGridWidth; }
    int GetGridHeight() const { return m_nGridHeight; }
    int GetChannelCount() const { return m_nCurChannels; }
    int GetEvaluationCount() const { return m_nEvaluationCount; }
    // Triangle samples made by the last InitializeGrids (before averaging).
    size_t GetTriangleSampleCount() const { return m_vSamples.size(); }
    // The grid value of channel c at texel (x, y).
    float GetGridValue(int c, int x, int y) const;
    const std::vector<bool>& GetFilled() const { return m_vFilled; }

    // Kernel radius in texels (3; the crease guide uses 8).
    int m_nSplatRadius;
    // Spacing of the triangle samples in texels (0.8).
    float m_fSampleSpacing;
    // Border in texels around the UV box (2).
    int m_nBorder;

private:
    void InitializeBounds();
    void ResetGrids(float fFill, float fWeight, bool bFilled, const float* pFill);
    void ReserveSamples();
    void SampleTriangle(unsigned tID);
    void AddSample(const Wm4::Vector3f vTri[3], const Wm4::Vector2f& vGridPos, float b0, float b1, float b2,
                   const Wm4::Vector3f& vNormal);
    void BuildTexelLists();
    PatchSample AveragedTexelSample(size_t nTexel) const;
    Wm4::Vector2f LayerUV(const Wm4::Vector2f& vGridPos) const;
    void EvaluateSamples(const std::vector<PatchSample>& vSamples, std::vector<float>& vValues);
    void EvaluateSingle(const PatchSample& sample, float* pValues) const;
    std::vector<float> MakeKernel() const;
    int TexelOf(float fGridPos, int nSize) const;
    void Normalize();
    bool ChannelMap(int nChannels, int pMap[4]) const;
    // The texture layout of GetTexture with each grid value passed through
    // convert.
    template <class T, class Convert>
    void InterleaveGrids(std::vector<T>& vTexture, int& nWidth, int& nHeight, int nChannels,
                         std::vector<bool>* pMask, Convert convert) const;

    const VFTriangleMesh* m_pMesh;
    const IUVSource* m_pUVSource;
    std::vector<unsigned> m_vTriangles;
    bool m_bTrianglesSet;
    std::vector<unsigned> m_vUVTriangles;

    const IFunctionPointNormalToScalar* m_pScalarFunction;
    const IFunctionPointNormalToVec4* m_pPointNormalFunction;
    const IFunctionUVToVec4* m_pUVFunction;
    int m_eFunctionType;
    float m_fDefaults[16];
    int m_nCurChannels;

    Wm4::AxisAlignedBox2f m_uvBounds;
    float m_fUVWidth, m_fUVHeight;
    float m_fGridOffsetX, m_fGridOffsetY;
    float m_fResolution;
    float m_fInvGridWidth;
    float m_scaledBounds[4];
    int m_pixelRect[4];
    int m_gridRect[4];
    int m_nGridWidth, m_nGridHeight;

    std::vector<float> m_vGrids[4];
    std::vector<float> m_vWeights;
    std::vector<bool> m_vFilled;

    // Triangle samples in generation order, and per texel the range of
    // m_vTexelOrder that lists its samples (in generation order).
    std::vector<PatchSample> m_vSamples;
    std::vector<uint32_t> m_vSampleTexel;
    std::vector<uint32_t> m_vTexelStart;
    std::vector<uint32_t> m_vTexelOrder;

    std::vector<PatchSample> m_vBatchSamplePoints;
    std::vector<float> m_vBatchSampleValues;
    int m_nEvaluationCount;
};

}  // namespace xgm
