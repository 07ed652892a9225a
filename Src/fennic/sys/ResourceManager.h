#pragma once
// Resources that several parts of the application share: the one network
// access manager for the application's own requests, and what the OpenGL
// driver offered at start-up. Made on first use, never destroyed; UI thread.

class QNetworkAccessManager;

class ResourceManager
{
public:
    static ResourceManager* GetInstance();
    // The instance's network access manager (the first call makes both).
    static QNetworkAccessManager* GetNetworkAccessManager();

    // Probes pixel buffers (needs the UI thread and OpenGL) and logs
    // " [ResourceManager] [HasPBuffers: %d   HasFBOs: %d]".
    void InitializeInMainThread();
    bool HasPixelBuffers() const { return m_bHasPixelBuffers; }
    // Always false; start-up checks framebuffer objects itself.
    bool HasFramebufferObjects() const { return m_bHasFramebufferObjects; }

private:
    ResourceManager();
    QNetworkAccessManager* m_pNetworkAccessManager;
    bool m_bHasPixelBuffers = false;
    bool m_bHasFramebufferObjects = false;
};
