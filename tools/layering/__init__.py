"""The rules of the layering check (tools/check_layering.py), one module each. Every rule module
has a `faults(tree)` that answers the lines it prints for a SourceTree; the table of each is
tested in tests/tools/layering/, one test file per rule."""
