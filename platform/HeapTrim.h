#pragma once

// Gives freed heap back to the system. After work that frees a lot at once (a long chapter read
// and decoded, a web page tab closed with its view and scene), the C library keeps the freed
// memory in its arenas for the life of the program unless asked.
namespace HeapTrim
{

void Now();
// Once the program has been left alone for a second: closing many tabs trims once.
void Soon();

} // namespace HeapTrim
