#pragma once

#include <QByteArray>

// Whether some object of a JSON text holds the same key twice, at any depth. Keys are compared as the
// reader decodes them ("\u0061" and "a" are one key); the contents of string values are not looked at.
// Qt 5.15's reader keeps the whole value of a repeated key for good when that value is an array or an
// object, so a reply of that shape grows the process by more than its own size at every parse: such a text
// is refused before it reaches the reader. One pass over the bytes; the memory it takes is that of the keys
// of the objects still open, never more than the text. A text that is not JSON is answered as far as it
// goes (the reader refuses it anyway).
bool jsonRepeatsKey(const QByteArray &json);
