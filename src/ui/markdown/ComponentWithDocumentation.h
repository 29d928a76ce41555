#pragma once

#include "ui/markdown/DocLink.h"

namespace vexa
{
/** A component that can name the page of the documentation that tells about it. */
struct ComponentWithDocumentation
{
    virtual ~ComponentWithDocumentation() = default;

    /** May be empty: not every state of a component has a page. */
    virtual DocLink getDocumentationLink() const = 0;
};
} // namespace vexa
