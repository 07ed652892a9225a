#pragma once
// The OpenGL renderer of a 3D view: the one object everything in the view draws
// through (the scene renderer, the object renderers, tool renderers, widgets
// and the geometry library's drawing, which sees it as xgm::IRenderer).
//
// It owns the drawing style they share (colours, line width, wireframe and
// edge overlays, normal and colour modes), the fixed-function lighting and the
// head lights, the surface program with a stack of temporary overrides and the
// per-draw shader uniforms (mirror, symmetry and cut planes, texture switch,
// light image), display-list caches, a 2-D overlay mode and a queue of draws
// deferred to the end of the scene.
//
// Every drawing operation saves the GL attribute groups it changes and
// restores them, and leaves the matrix stacks as it found them. Style setters
// compare first and count only real changes in m_nStateCounter, which the
// view's frame cache watches. UI thread only, with the view's context current.
// All GL calls go through the geometry library's dispatch layer (xgm::GL()).

#include <memory>
#include <string>
#include <vector>

#include "geometry/Frame3.h"
#include "render/IRenderer.h"
#include "spatial/RenderBuffers.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector3.h"
#include "wm4/Wm4Vector4.h"

class QString;

namespace xgm {
class Camera;
class GeometryBuffer;
class IMeshOctree;
class Image;
class MeshDisplacement;
class Texture;
class TextureCache;
class ViewFrustum;
class IGLApi;
}  // namespace xgm

namespace fc {

class IDrawable;
class Shader;
class ShaderLibraryItem;
class ShaderManager;
class SimpleRenderCache;
struct BufferROI;
struct MeshDrawOptions;

class Renderer : public xgm::IRenderer
{
public:
    /// The built-in programs, shared by every renderer of the process; empty
    /// until the first InitializeShaders, then kept until the process ends.
    struct BuiltInShaders
    {
        std::shared_ptr<Shader> pPhong;
        std::shared_ptr<Shader> pXRay;
        std::shared_ptr<Shader> pUVChecker;
        std::shared_ptr<Shader> pTextured;
        std::shared_ptr<Shader> pTexturedUnlit;
        std::shared_ptr<Shader> pImageLight;
        std::shared_ptr<Shader> pTexturedTiled;
        std::shared_ptr<Shader> pOverhang;
        /// The surface program in use; the phong program after a build.
        std::shared_ptr<Shader> pActive;
    };
    static BuiltInShaders& GetBuiltInShaders();
    /// Whether the built-in programs still have to be built for the current
    /// GL context: none were built yet, or InitializeShaders built them for
    /// a context that does not share this one's objects (one that is gone,
    /// as when a later main window of the process draws). With no current
    /// context only the first case counts.
    static bool BuiltInShadersNeeded();

    /// Bound to the view camera (an empty camera is reported, "pCamera").
    explicit Renderer(std::shared_ptr<xgm::Camera> pCamera);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // ---- xgm::IRenderer ------------------------------------------------------------

    /// DrawMesh in the colour of the mode (1, 2: selection; 3: error; other:
    /// main colour) with m_nColorMode set to the mode for the draw.
    void DrawMeshInColorMode(const xgm::VFTriangleMesh* pMesh, int nColorMode, const xgm::BitSet* pFilter,
                             bool bFilterMode) override;
    /// The same around DrawMeshWithWireframe.
    void DrawMeshWithWireframeInColorMode(const xgm::GSurface* pSurface, int nColorMode, const xgm::BitSet* pFilter,
                                          bool bFilterMode) override;

    // ---- Display-list caches ---------------------------------------------------------

    /// A cache holding a fresh display-list name.
    virtual std::shared_ptr<SimpleRenderCache> CreateSimpleRenderCache();
    /// Drops the caller's reference; the list dies with the last one.
    virtual void ReleaseRenderCache(std::shared_ptr<SimpleRenderCache> pCache);
    /// Starts recording the cache's list. Each of the three answers whether a
    /// GL error was pending; misordered calls are reported and go on.
    virtual bool BeginSimpleCache(const std::shared_ptr<SimpleRenderCache>& pCache);
    /// Ends recording; replays the list when bReplay is set.
    virtual bool EndSimpleCache(const std::shared_ptr<SimpleRenderCache>& pCache, bool bReplay);
    virtual bool CallSimpleCache(const std::shared_ptr<SimpleRenderCache>& pCache);

    // ---- Frame set-up ------------------------------------------------------------------

    /// Builds the built-in programs when shaders are on and none exist yet.
    virtual void Initialize();
    /// Places lights 0 to 3 about the camera's eye, 16 x scale away (in the
    /// model-view matrix current at the call).
    virtual void SetupHeadLight(float fScale);
    /// SetupLighting(1, true) and the back-face diffuse colour.
    virtual void SetMaterial();
    /// Pushes the projection (a 2-D box over the viewport; with bFlipY row 0
    /// is the top) and an identity model-view matrix.
    virtual void Begin2DOverlay(bool bFlipY);
    /// Pops both; the model-view matrix is current afterwards.
    virtual void End2DOverlay();

    // ---- Meshes ----------------------------------------------------------------------

    /// Draws the vertex buffers a mesh renderer split a mesh into, culled by
    /// the view when pCullingSwitch is not null (and the options allow it),
    /// far small buffers as single points, then the wireframe overlay.
    /// pTransform null: the camera's view.
    virtual void DrawMeshImmediate(const xgm::GSurface* pSurface, const Wm4::Vector4f& color,
                                   const std::vector<xgm::IGenericBuffer<xgm::Vertex3f>*>& vBuffers,
                                   const Wm4::AxisAlignedBox3f* pCullingSwitch, const xgm::ViewFrustum* pTransform,
                                   const MeshDrawOptions* pOptions);
    /// Draws the surface through its octree, culled by the view.
    virtual void DrawOctreeSurface(const xgm::GSurface* pSurface, const Wm4::Vector4f& color,
                                   xgm::IMeshOctree* pOctree, const xgm::ViewFrustum* pTransform,
                                   const xgm::MeshDisplacement* pDisplacement, const xgm::BitSet* pFilter);
    /// DrawMeshWithWireframe of the mesh (reported when null, "pMesh").
    virtual void DrawMesh(const xgm::VFTriangleMesh* pMesh, const Wm4::Vector4f& color, const xgm::BitSet* pFilter,
                          bool bFilterMode, const MeshDrawOptions* pOptions);
    /// The whole surface immediately, then its wireframe overlay when on.
    virtual void DrawMeshWithWireframe(const xgm::GSurface* pSurface, const Wm4::Vector4f& color,
                                       const xgm::BitSet* pFilter, bool bFilterMode, const MeshDrawOptions* pOptions);
    /// The polygon borders of a surface with polygons, at twice the line width.
    virtual void DrawWireframe(const xgm::GSurface* pSurface);
    /// The octree-culled wireframe in the wireframe colour (the colour
    /// argument is not used).
    virtual void DrawOctreeEdges(const xgm::GSurface* pSurface, const Wm4::Vector4f& color,
                                 xgm::IMeshOctree* pOctree, const xgm::ViewFrustum* pTransform,
                                 const xgm::MeshDisplacement* pDisplacement, const xgm::BitSet* pFilter);
    /// Every boundary edge as a line of width 2, unlit.
    virtual void DrawBoundaryLoops(const xgm::VFTriangleMesh* pMesh, const Wm4::Vector4f& color);
    /// Every non-manifold edge as a line of width 2, unlit, with its end
    /// points (size 5) when bEndPoints is set.
    virtual void DrawPoints(const xgm::VFTriangleMesh* pMesh, const Wm4::Vector4f& color, bool bEndPoints);

    // ---- Preview geometry and images ----------------------------------------------------

    /// Triangle lists, cylinders and spheres (fewer segments for many), then
    /// unlit line loops, strips and segment lists.
    virtual void DrawPrimitiveSet(const xgm::GeometryBuffer& buffer);
    virtual void EmptyHookA();
    /// The image as a screen-aligned quad centred at (x, y) in window
    /// coordinates with y down, blended by its alpha.
    virtual void DrawTexturedQuad(const xgm::Image& image, float fCenterX, float fCenterY, float fWidth,
                                  float fHeight);

    // ---- Deferred draws ----------------------------------------------------------------

    virtual void QueueDeferredDraw(std::shared_ptr<IDrawable> pDrawable);
    /// Runs the queued draws in order; with bClear they leave the queue (draws
    /// queued while the queue runs wait for the next run).
    virtual void RunDeferredDraws(bool bClear);
    virtual void EmptyHookB();

    // ---- Surface programs --------------------------------------------------------------

    /// Binds the surface program for the next draw and sets its uniforms.
    virtual void EnableDrawSurfaceShader(const MeshDrawOptions* pOptions);
    virtual void DisableDrawSurfaceShader();
    /// Chooses the surface program from a library item; an empty item turns
    /// shaders off. The override stack must be empty.
    virtual void SetActiveShader(std::shared_ptr<ShaderLibraryItem> pItem);
    /// Pushes the shader manager's program of that name, or nothing.
    virtual void PushOverrideShader(const std::string& sName);
    /// Pushes the shader manager's default program of that type, or nothing.
    virtual void PushDefaultOverrideShader(int nShaderType);
    /// False when the stack is empty; otherwise drops the top.
    virtual bool PopOverrideShader();
    virtual void SetDrawSymmetryPlane(bool bDraw);
    /// DrawOctreeSurface with the region's triangle set as the filter.
    virtual void DrawOctreeSurfaceFiltered(const xgm::GSurface* pSurface, const Wm4::Vector4f& color,
                                           const BufferROI& filter, xgm::IMeshOctree* pOctree,
                                           const xgm::ViewFrustum* pTransform,
                                           const xgm::MeshDisplacement* pDisplacement);

    // ---- State counting and plain access -------------------------------------------------

    /// One more drawing-state change, unless counting is suspended.
    void MarkStateChanged();
    void SetStateCountingSuspended(bool bSuspended) { m_bStateCountingSuspended = bSuspended; }
    int GetStateCounter() const { return m_nStateCounter; }
    void SetShadersEnabled(bool bEnabled) { m_bShadersEnabled = bEnabled; }
    bool AreShadersEnabled() const { return m_bShadersEnabled; }
    /// Empty before InitializeShaders, and in every renderer but the one that built the programs.
    const std::shared_ptr<ShaderManager>& GetShaderManager() const { return m_pShaderManager; }
    const std::shared_ptr<xgm::Camera>& GetCamera() const { return m_pCamera; }

    /// The renderer's own fixed-function lighting: colour material, two-sided,
    /// a key light 0 and three fill lights of the given intensity.
    void SetupLighting(float fIntensity, bool bSpecular);
    /// Builds the eight built-in programs in the current GL context from the
    /// shader folder (the compiled-in resources; in development mode the
    /// source tree), registers them with a new shader manager and loads the
    /// default light image. Runs only while shaders are available and enabled.
    /// A program that fails to build is still registered and never binds.
    /// Without shader support, or when an earlier run died while compiling
    /// (compile state 2 of "any"), shaders stay off for the process.
    void InitializeShaders();
    /// Gives the texture the image file's pixels as RGBA, bottom row first; a
    /// 64 x 64 opaque blue picture when the file cannot be read.
    static void LoadDefaultLightImage(const QString& sPath, const std::shared_ptr<xgm::Texture>& pTexture);

    // ---- Style setters (count real changes only) -------------------------------------------

    void SetWireframeEnabled(bool bEnabled);
    bool IsWireframeEnabled() const { return m_bDrawWireframe; }
    void SetShowNonManifoldEdges(bool bShow);
    void SetShowBoundaryEdges(bool bShow);
    bool GetShowNonManifoldEdges() const { return m_bShowNonManifoldEdges; }
    bool GetShowBoundaryEdges() const { return m_bShowBoundaryEdges; }
    void SetForceFaceNormals(bool bForce);
    void SetIgnoreVertexColors(bool bIgnore);
    void SetExternalLighting(bool bExternal);
    void SetForceGroupColors(bool bForce);
    void SetLineWidth(float fWidth);
    void SetMainColor(const Wm4::Vector4f& color);
    /// The scheme's first colour (the main colour) and its fifth (the error colour).
    const Wm4::Vector4f& GetMainColor() const { return m_MainColor; }
    const Wm4::Vector4f& GetErrorColor() const { return m_ErrorColor; }

    // ---- Planes (plain stores; read by the next EnableDrawSurfaceShader) ----------------

    void SetMirrorPlaneEnabled(bool bEnabled) { m_bMirrorPlaneEnabled = bEnabled; }
    void SetMirrorPlaneFrame(const xgm::Frame3f& frame) { m_MirrorPlaneFrame = frame; }
    void SetCutPlaneMode(int nMode) { m_nCutPlaneMode = nMode; }
    void SetCutPlaneFrame(const xgm::Frame3f& frame) { m_CutPlaneFrame = frame; }
    void SetSymmetryPlaneOrigin(const Wm4::Vector3f& vOrigin) { m_SymmetryPlaneOrigin = vOrigin; }
    /// Row by row: the rows are the plane frame's axes.
    void SetSymmetryPlaneRotation(const float rotation[9]);

    // ---- State the 3D view, the object and tool renderers read and write ----------------

    std::shared_ptr<xgm::Camera> m_pCamera;
    bool m_bDrawWireframe = false;
    bool m_bShowNonManifoldEdges = true;
    bool m_bShowBoundaryEdges = true;
    bool m_bForceFaceNormals = false;
    /// Filled triangles pushed back (factor 1, units 1) so lines over them win.
    bool m_bPolygonOffset = true;
    bool m_bNoVertexColors = false;
    /// The caller has set up lighting; when false, enabling and disabling the
    /// surface program set up the renderer's own.
    bool m_bExternalLighting = true;
    bool m_bForceGroupColors = false;
    bool m_bMirrorPlaneEnabled = false;
    /// Its Z axis is the plane normal.
    xgm::Frame3f m_MirrorPlaneFrame;
    /// Texture the surfaces drawn now; holds the decision of the last draw.
    bool m_bEnableTexture = false;
    std::shared_ptr<xgm::TextureCache> m_pTextureCache;
    Wm4::Vector4f m_MainColor{1.0f, 1.0f, 1.0f, 1.0f};
    Wm4::Vector4f m_BackColor{1.0f, 0.7f, 0.7f, 1.0f};
    float m_fLineWidth = 1.0f;
    Wm4::Vector4f m_WireframeColor{0.2f, 0.2f, 0.2f, 1.0f};
    Wm4::Vector4f m_SelectionColor{0.95f, 0.45f, 0.0f, 1.0f};
    Wm4::Vector4f m_ErrorColor{0.8f, 0.4f, 0.4f, 1.0f};
    /// The colour the surface programs shade an unpainted vertex in (one whose
    /// colour is plain white): the view's visual scheme sets its mesh colour
    /// here. Alpha 0 leaves white vertices white.
    Wm4::Vector4f m_UnpaintedColor{0.0f, 0.0f, 0.0f, 0.0f};
    /// 0 off, 1 discard the far side, 2 make it translucent.
    int m_nCutPlaneMode = 0;
    /// Its Z axis is the plane normal, its origin a point on the plane.
    xgm::Frame3f m_CutPlaneFrame;
    /// Row by row.
    float m_SymmetryPlaneRotation[9] = {};
    Wm4::Vector3f m_SymmetryPlaneOrigin{0.0f, 0.0f, 0.0f};
    int m_nStateCounter = 1;
    bool m_bStateCountingSuspended = false;
    bool m_bIsSimpleCacheOpen = false;
    bool m_bDrawSymmetryPlane = false;
    /// The context can run the built-in programs; only ever goes to false.
    bool m_bShadersAvailable = true;
    /// Use shader programs at all (cleared in basic rendering mode).
    bool m_bShadersEnabled = true;
    /// Made by InitializeShaders.
    std::shared_ptr<ShaderManager> m_pShaderManager;
    /// The light image of the light-image program.
    std::shared_ptr<xgm::Texture> m_pLightImageTexture;
    /// 0 normal, 1 and 2 selection, 3 error.
    int m_nColorMode = 0;
    std::vector<std::shared_ptr<Shader>> m_vOverrideShaderStack;
    std::vector<std::shared_ptr<IDrawable>> m_vDeferredDraws;
    /// Whether this frame's 3D pass goes into the view's frame cache.
    bool m_bRenderingToFrameCache = false;

private:
    Wm4::Vector4f ModeColor(int nColorMode) const;
    // The program EnableDrawSurfaceShader binds: the top override, else the active one.
    std::shared_ptr<Shader> CurrentSurfaceShader() const;
    /// Whether a draw in the current state may leave out buffers an occlusion
    /// query finds hidden (MeshDrawOptions::pHiddenTestRegion).
    bool CanTestHiddenBuffers(xgm::IGLApi& gl) const;
    void SetSurfaceUniforms(Shader& shader, const MeshDrawOptions& options);
    // Whether texturing is on for a buffered or octree draw.
    bool DecideTexturing() const;
    // The view to cull and draw with: the given one, or the camera's.
    xgm::ViewFrustum ViewFor(const xgm::ViewFrustum* pTransform) const;
};

}  // namespace fc
