/* The two hooks that hand a host call on by a jump. They are written here
   rather than in C++ so that what they keep intact is plain to see: ECX (the
   host's object at the reset point), EDX, and the host's stack with its
   return address and arguments, exactly as the host set them. */

        .text

/* PaletteGuardHook: the host pushed one argument, the palette index, and
   removes it itself after the call.
   On entry: [esp] host return address, [esp+4] index. */
        .globl  _PaletteGuardHook
_PaletteGuardHook:
        cmpl    $12, 4(%esp)            /* signed: negative indices pass too */
        jl      1f
        movl    4(%esp), %eax           /* dropped: the result is the index  */
        ret                             /* ECX, EDX, stack untouched         */
1:      jmp     *_HostPaletteRoutine    /* as if the host had called it      */

/* ResetHook: the host calls its reset-point routine with its object in ECX;
   the routine removes its own stack arguments. */
        .globl  _ResetHook
_ResetHook:
        pushl   %eax                    /* keep what a C call may clobber    */
        pushl   %ecx
        pushl   %edx
        call    _ResetHookResetPickers
        popl    %edx
        popl    %ecx
        popl    %eax                    /* stack as the host left it         */
        jmp     *_HostResetRoutine      /* the routine returns to the host   */

/* _HostPaletteRoutine and _HostResetRoutine hold the host routines'
   addresses; patches.cpp defines them from host/host.h. */
