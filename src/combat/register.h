#pragma once
namespace holdout {
// Makes the combat types known to content by name.
void RegisterCombatTypes();
}
