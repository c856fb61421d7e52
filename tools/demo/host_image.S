/* The demo game's code at the plug-in's patch sites, in the image from the
   start as a game's code is: each call site sits in a small function the
   demo calls (it pushes its arguments again, makes the call with the host's
   own bytes at the site, cleans up), and each host routine is a jump to the
   demo's C++ code. Addresses and bytes are those the plug-in expects.
   The section .hostimg starts at 0x401000 (see cmake/host-image.cmake). */

#define AT(address) .org (address) - 0x401000

        .section .hostimg, "dwx"

/* int select(buttons, owner, &column, &row, player) */
        AT(0x40f03b - 20)
        .globl  _DemoSelectSite
_DemoSelectSite:
        pushl   20(%esp)
        pushl   20(%esp)
        pushl   20(%esp)
        pushl   20(%esp)
        pushl   20(%esp)
        .byte   0xE8                    /* 0x40f03b: call 0x410a40 */
        .long   0x00001A00
        addl    $20, %esp
        ret

/* void loadHostPalette(index), first of four sites */
        AT(0x40f600 - 4)
        .globl  _DemoPaletteSite1
_DemoPaletteSite1:
        pushl   4(%esp)
        .byte   0xE8                    /* 0x40f600: call 0x412e20 */
        .long   0x0000381B
        addl    $4, %esp
        ret

/* placement(key, word, x, y, sx, sy) */
        AT(0x40ff6e - 24)
        .globl  _DemoPlacementSite
_DemoPlacementSite:
        pushl   24(%esp)
        pushl   24(%esp)
        pushl   24(%esp)
        pushl   24(%esp)
        pushl   24(%esp)
        pushl   24(%esp)
        .byte   0xE8                    /* 0x40ff6e: call 0x450450 */
        .long   0x000404DD
        addl    $24, %esp
        ret

/* frame() */
        AT(0x4107cb)
        .globl  _DemoFrameSite
_DemoFrameSite:
        .byte   0xE8                    /* 0x4107cb: call 0x4174e0 */
        .long   0x00006D10
        ret

        AT(0x410a40)
        jmp     _DemoSelectRoutine

        AT(0x4124bb - 4)
        .globl  _DemoPaletteSite2
_DemoPaletteSite2:
        pushl   4(%esp)
        .byte   0xE8                    /* 0x4124bb: call 0x412e20 */
        .long   0x00000960
        addl    $4, %esp
        ret

        AT(0x412a1d - 4)
        .globl  _DemoPaletteSite3
_DemoPaletteSite3:
        pushl   4(%esp)
        .byte   0xE8                    /* 0x412a1d: call 0x412e20 */
        .long   0x000003FE
        addl    $4, %esp
        ret

        AT(0x412e20)
        jmp     _DemoPaletteRoutine

        AT(0x413030)
        jmp     _DemoResetRoutine       /* object in ECX */

        AT(0x4174e0)
        jmp     _DemoFrameRoutine

        AT(0x42bf0b - 4)
        .globl  _DemoPaletteSite4
_DemoPaletteSite4:
        pushl   4(%esp)
        .byte   0xE8                    /* 0x42bf0b: call 0x412e20 */
        .long   0xFFFE6F10
        addl    $4, %esp
        ret

/* reset point: the object in ECX (thiscall), no stack arguments */
        AT(0x42cb0d)
        .globl  _DemoResetSite
_DemoResetSite:
        .byte   0xE8                    /* 0x42cb0d: call 0x413030 */
        .long   0xFFFE651E
        ret

/* int paletteWithinLimit(index): the host's limit on palette numbers */
        AT(0x43c2a9 - 5)
        .globl  _DemoPaletteLimitSite
_DemoPaletteLimitSite:
        pushl   %esi
        movl    8(%esp), %esi
        .byte   0x83, 0xFE, 0x0C        /* 0x43c2a9: cmp esi, 12 */
        setl    %al
        movzbl  %al, %eax
        popl    %esi
        ret

        AT(0x44e2d0)
        jmp     _DemoSoundRoutine

        AT(0x44eeb0)
        jmp     _DemoSurfaceLookup

        AT(0x450450)
        jmp     _DemoPlacementRoutine
