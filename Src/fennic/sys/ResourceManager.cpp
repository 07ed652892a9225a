/*
 * Creates one shared object on first use, which owns the network access manager and records the
 * result of the OpenGL pixel buffer probe.
 */
#include "sys/ResourceManager.h"

#include <QGLPixelBuffer>
#include <QNetworkAccessManager>

#include "sys/fcLog.h"

ResourceManager::ResourceManager() : m_pNetworkAccessManager(new QNetworkAccessManager) {}

ResourceManager* ResourceManager::GetInstance()
{
    static ResourceManager* s_pManager = new ResourceManager;
    return s_pManager;
}

QNetworkAccessManager* ResourceManager::GetNetworkAccessManager()
{
    return GetInstance()->m_pNetworkAccessManager;
}

void ResourceManager::InitializeInMainThread()
{
    // Until this has run, HasPixelBuffers answers false whatever the driver supports.
    m_bHasPixelBuffers = QGLPixelBuffer::hasOpenGLPbuffers();
    m_bHasFramebufferObjects = false;
    fcLog::Printf(" [ResourceManager] [HasPBuffers: %d   HasFBOs: %d]", m_bHasPixelBuffers ? 1 : 0,
                  m_bHasFramebufferObjects ? 1 : 0);
}
