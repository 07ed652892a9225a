#pragma once
// Objects attached to a tool without being part of it.
//
// A tool keeps weak references to its attachments in the order they were
// added and hands the list out; it never calls them. Whoever made an
// attachment keeps it alive (a tool UI owns the widget set it attaches).

namespace fc {

class Attachment
{
public:
    virtual ~Attachment() = default;

    /// A constant text naming the attachment's kind.
    virtual const char* GetAttachmentType() const = 0;
};

}  // namespace fc
