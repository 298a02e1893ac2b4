// The object the precompiled headers are made for; it holds nothing.
