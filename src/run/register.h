#pragma once
namespace holdout {
void RegisterRunTypes();
}
