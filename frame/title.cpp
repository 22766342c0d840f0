#include "frame/title.h"
void UpdateTitle() {}
void DrawTitle() {}
