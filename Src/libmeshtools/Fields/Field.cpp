/*
 * Sends listeners a shared pointer to the field that changed.
 */
#include "Fields/Field.h"

namespace fc {

Field::~Field() = default;

void Field::EmitChanged()
{
    m_sigChanged.Emit(shared_from_this());
}

}  // namespace fc
