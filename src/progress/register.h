/*
 * Declares the single call that registers the progress types.
 */
#pragma once
namespace holdout {
void RegisterProgressTypes();
}
