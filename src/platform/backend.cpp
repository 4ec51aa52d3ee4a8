/*
 * Holds the backend pointer; setBackend must run before backend() dereferences it.
 */
#include "platform/backend.hpp"

namespace {
Backend* activeBackend = nullptr;
}

Backend& backend() { return *activeBackend; }

void setBackend(Backend* active) { activeBackend = active; }

bool hasBackend() { return activeBackend != nullptr; }
