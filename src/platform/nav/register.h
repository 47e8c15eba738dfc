#pragma once

namespace platform {

// Makes every nav component type known by name to content.
void RegisterNavTypes();

class Engine;
// The trace's "nav" field while a navigation mesh exists: its polygons and the agents on it.
void RegisterNavTraceFields(Engine& engine);

}  // namespace platform
