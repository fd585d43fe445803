/* The file that the boot firmware loads: the flat loader, stream and all, as one segment. */
ENTRY(startup)

PHDRS { image PT_LOAD FLAGS(5); /* read and execute */ }

SECTIONS {
  .text LOAD_ADDRESS : {
    startup = .;
    *(.text)
  } :image
}
