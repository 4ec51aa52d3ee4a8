// The one sound of a key a screen cannot take: a field's wrong character or full field, a
// move past the end of a list.
#pragma once

// The short beep, 3000 Hz for 100 ms, the program waiting meanwhile.
void refuse();
