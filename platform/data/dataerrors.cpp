/*
 * Turns a message into a thrown EDatabaseError; a null or unnamed component adds no prefix.
 */
#include "platform/data/dataerrors.h"

#include "platform/component/component.h"

void DatabaseError(const QString& message, const TComponent* component) {
  if (component && !component->Name().isEmpty()) throw EDatabaseError(component->Name() + u": " + message);
  throw EDatabaseError(message);
}
