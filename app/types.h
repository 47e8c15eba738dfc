#pragma once
namespace holdout {
// Makes every component and asset type known by name; the one place that knows them all.
void RegisterAllTypes();
}  // namespace holdout
