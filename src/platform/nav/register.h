#pragma once

namespace platform {

// Makes every nav component type known by name to content.
void RegisterNavTypes();

}  // namespace platform
