// Carrier unit of a shared precompiled header.
