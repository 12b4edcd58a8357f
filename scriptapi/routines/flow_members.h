#pragma once
// Shared with the global object's registration: the user profile panel for a form.

class TComponent;

// Shows the running user's profile panel over the form (nothing for null or without a global
// object).
void QvCallUserProfile(TComponent* form);
