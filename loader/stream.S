// The compressed kernel, which the linker script puts at the image's end.
        .section .stream, "a"
        .incbin "kernel.lzma"
