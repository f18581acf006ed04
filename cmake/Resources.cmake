# Resources linked into a program at build time: see align_add_resources.
