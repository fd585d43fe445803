// The image's first instructions. They move the loader to its link address, because the kernel
// belongs where the image was loaded. a0 to a3 are the kernel's, so nothing here touches them.

#define CP0_COUNT $9
#define CP0_COMPARE $11
#define CP0_STATUS $12
#define CP0_CAUSE $13
#define CP0_WATCH_LO $18
#define CP0_WATCH_HI $19

#define STATUS_CP0_USABLE 0x10000000
// Interrupt enable, exception level, error level and the two mode bits.
#define STATUS_MODE_BITS 0x1F

#define CACHE_LINE_BYTES 32
#define HIT_WRITE_BACK_INVALIDATE_DATA 0x15
#define HIT_INVALIDATE_INSTRUCTION 0x10

// A function may store a0 to a3 in its caller's frame.
#define ARGUMENT_AREA_BYTES 16

// Makes the lines from \line up to \end visible to instruction fetch. Changes \line and $t9.
.macro sync_lines line, end
        b       2f
1:      cache   HIT_WRITE_BACK_INVALIDATE_DATA, 0(\line)
        cache   HIT_INVALIDATE_INSTRUCTION, 0(\line)
        addiu   \line, CACHE_LINE_BYTES
2:      sltu    $t9, \line, \end
        bnez    $t9, 1b
        sync
.endm

        .section .startup, "ax"
        .globl  startup
startup:
        mtc0    $zero, CP0_WATCH_LO
        mtc0    $zero, CP0_WATCH_HI
        mtc0    $zero, CP0_CAUSE
        mfc0    $t0, CP0_STATUS
        li      $t1, STATUS_CP0_USABLE | STATUS_MODE_BITS
        or      $t0, $t1
        xori    $t0, STATUS_MODE_BITS
        mtc0    $t0, CP0_STATUS
        ehb
        mtc0    $zero, CP0_COUNT
        mtc0    $zero, CP0_COMPARE      // also clears a pending timer interrupt
        ehb

        bal     .Lhere
.Lhere: la      $t0, .Lhere
        subu    $t0, $ra, $t0           // how far from its link address the image lies
        beqz    $t0, .Lin_place

        la      $t1, startup
        la      $t2, reserve_end
        addu    $t0, $t1
.Lcopy: lw      $t3, 0($t0)
        sw      $t3, 0($t1)
        addiu   $t0, 4
        addiu   $t1, 4
        bne     $t1, $t2, .Lcopy

        la      $t1, startup
        sync_lines $t1, $t2

.Lin_place:
        la      $t0, globals_start
        la      $t1, globals_end
.Lzero: sw      $zero, 0($t0)
        addiu   $t0, 4
        bne     $t0, $t1, .Lzero

        la      $sp, stack_top - ARGUMENT_AREA_BYTES
        la      $t0, loader_main        // a branch would stay in the image as it was loaded
        jr.hb   $t0

        .text
        .globl  sync_caches
sync_caches:
        sync_lines $a0, $a1
        jr.hb   $ra
