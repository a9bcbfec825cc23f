; Three-voice music driver for the intro's SID tunes.
;
; An ordinary C64 player: init once (A = song, ignored: one song per file), then play once per
; 50 Hz frame. Every play call writes all voice registers and the filter, then returns.
; The song data comes from song.inc, which songc.py generates from a .song file.
;
; Uses no decimal mode, no overflow flag and no undocumented opcodes, so it runs the same on
; a real machine and on our interpreter.

        .setcpu "6502"
        .include "song.inc"

SID     = $d400
ptr     = $fb               ; pattern pointer
ptr2    = $fd               ; order list pointer

        .segment "CODE"
entry:
        jmp init
        jmp play

;------------------------------------------------------------------------------------------
init:
        ldx #0
        txa
@clr:   sta vars_begin,x
        inx
        cpx #vars_end-vars_begin
        bne @clr
        ldy #24
@sid:   sta SID,y
        dey
        bpl @sid
        ldx #2
@voice: lda #1
        sta v_ticks,x
        jsr next_pattern
        dex
        bpl @voice
        lda #SONG_FILTER
        beq @nofilt
        jsr start_filter
@nofilt:
        lda #SONG_VOLUME
        sta m_vol
        sta m_voltgt
        sta SID+24
.if SONG_IRQ
        ; Play from the system interrupt: vector at $0314, CIA 1 timer A every 19656 cycles
        ; (one PAL frame, 50 Hz) as the only source. The raster interrupt is switched off, so a
        ; player that set one up for a vertical-blank tune cannot drive us a second time.
        sei
        lda #<irq
        sta $0314
        lda #>irq
        sta $0315
        lda #0
        sta $d01a
        lda #$ff
        sta $d019
        lda #$c7
        sta $dc04
        lda #$4c
        sta $dc05
        lda #$7f
        sta $dc0d
        lda #$81
        sta $dc0d
        lda #$11
        sta $dc0e
        lda $dc0d
        cli
.endif
        rts

.if SONG_IRQ
; Entered through the vector with A, X, Y on the stack. One play call per interrupt, and both
; chips' interrupt flags acknowledged, so neither reading of the speed field leaves a source
; asserted that would re-enter at once. Leaves the way the system's own handler does.
irq:
        lda $dc0d
        lda #$ff
        sta $d019
        jsr play
        pla
        tay
        pla
        tax
        pla
        rti
.endif

;------------------------------------------------------------------------------------------
play:
        lda tickcnt
        bne @notick
        lda tempoflip
        eor #1
        sta tempoflip
        tax
        lda song_tempo,x
        sta tickcnt
        ldx #0
@tv:    dec v_ticks,x
        bne @tnext
        jsr read_event
@tnext: inx
        cpx #3
        bne @tv
@notick:
        dec tickcnt
        ldx #0
@fx:    jsr voice_frame
        inx
        cpx #3
        bne @fx
        jmp filter_frame

;------------------------------------------------------------------------------------------
; Advance voice X to the next pattern of its order list (or repeat the current one).
; Leaves ptr at the new pattern and v_patpos at 0. Keeps X.
next_pattern:
        lda v_rep,x
        beq @adv
        dec v_rep,x
        ldy v_curpat,x
        jmp @setpat
@adv:   lda ord_lo,x
        sta ptr2
        lda ord_hi,x
        sta ptr2+1
        ldy v_ordpos,x
@ol:    lda (ptr2),y
        iny
        cmp #$ff
        bne @o1
        ldy ord_loop,x
        jmp @ol
@o1:    cmp #$c0
        bcc @o2
        and #$3f
        sta v_rep,x
        jmp @ol
@o2:    cmp #$80
        bcc @opat
        sec
        sbc #$a0
        sta v_trans,x
        jmp @ol
@opat:  sta v_curpat,x
        tya
        sta v_ordpos,x
        ldy v_curpat,x
@setpat:
        lda pat_lo,y
        sta v_patlo,x
        sta ptr
        lda pat_hi,y
        sta v_pathi,x
        sta ptr+1
        lda #0
        sta v_patpos,x
        rts

;------------------------------------------------------------------------------------------
; Read commands up to and including the next note, rest or tie of voice X.
read_event:
        lda v_patlo,x
        sta ptr
        lda v_pathi,x
        sta ptr+1
        ldy v_patpos,x
@loop:  lda (ptr),y
        iny
        cmp #$ff
        bne @notend
        jsr next_pattern
        ldy #0
        jmp @loop
@notend:
        cmp #$e0
        bne @n1
        lda (ptr),y                 ; slide into the next note at this speed
        sta v_slidelo,x
        iny
        lda (ptr),y
        sta v_slidehi,x
        iny
        lda #1
        sta v_slidenext,x
        jmp @loop
@n1:    cmp #$e1
        bne @n3
        lda (ptr),y                 ; start a filter program
        iny
        jsr start_filter
        jmp @loop
@n3:    cmp #$e2
        bne @n2
        lda (ptr),y                 ; master volume: target, and frames per step (0 = at once)
        sta m_voltgt
        iny
        lda (ptr),y
        iny
        sta m_volrate
        sta m_volcnt
        jmp @loop
@n2:    cmp #$c0
        bcc @event
        and #$1f
        sta v_inst,x
        jmp @loop
@event: sta evbyte
        lda (ptr),y
        iny
        sta evdur
        tya
        sta v_patpos,x
        lda evdur
        and #$7f
        sta v_ticks,x
        lda evdur
        and #$80
        sta v_hr,x
        lda evbyte
        cmp #$60
        beq @rest
        bcs @tie
        clc
        adc v_trans,x
        sta v_note,x
        lda v_slidenext,x
        beq trigger
        lda #0
        sta v_slidenext,x
        lda #1
        sta v_sliding,x
        ldy v_note,x
        lda freq_lo,y
        sta v_tgtlo,x
        lda freq_hi,y
        sta v_tgthi,x
        lda #$ff
        sta v_gatemask,x
@tie:   rts
@rest:  lda #$fe
        sta v_gatemask,x
        rts

; Start a new note on voice X: instrument settings, wave table, pulse, vibrato, envelope.
trigger:
        lda #0
        sta v_sliding,x
        sta v_viblo,x
        sta v_vibhi,x
        sta v_vibphase,x
        ldy v_note,x
        lda freq_lo,y
        sta v_baselo,x
        lda freq_hi,y
        sta v_basehi,x
        sec                         ; one semitone up, as the vibrato's unit
        lda freq_lo+1,y
        sbc freq_lo,y
        sta v_vsteplo,x
        lda freq_hi+1,y
        sbc freq_hi,y
        sta v_vstephi,x
        ldy v_inst,x
        lda ins_vdep,y
        bne @shift
        sta v_vsteplo,x
        sta v_vstephi,x
        beq @vset
@shift: tay
@sh:    lsr v_vstephi,x
        ror v_vsteplo,x
        dey
        bne @sh
        ldy v_inst,x
@vset:  lda ins_vdel,y
        sta v_vibcnt,x
        lda ins_wave,y
        sta v_wptr,x
        lda ins_pwlo,y
        sta v_pwlo,x
        lda ins_pwhi,y
        sta v_pwhi,x
        lda ins_pspd,y
        sta v_pspd,x
        lda ins_ad,y
        sta v_ad,x
        lda ins_sr,y
        sta v_sr,x
        lda #$ff
        sta v_gatemask,x
        lda ins_filt,y
        beq @done
        jsr start_filter
@done:  rts

; A = filter table row to run from (0 stops the program). Keeps X and Y.
start_filter:
        sta f_pos
        lda #0
        sta f_cnt
        rts

;------------------------------------------------------------------------------------------
; Per-frame work of voice X: hard restart, wave table, pulse sweep, slide, vibrato, registers.
voice_frame:
        lda v_hr,x
        beq @nohr
        lda v_ticks,x
        cmp #1
        bne @nohr
        ldy v_inst,x                ; the ending note's instrument says how it lets go
        lda ins_hr,y
        and #$7f
        beq @nohr                   ; legato: no gate off at all
        sec
        sbc #1
        cmp tickcnt
        bne @nohr
        lda #$fe
        sta v_gatemask,x
        lda ins_hr,y
        bmi @nohr                   ; soft: release at the instrument's own rate
        lda #0
        sta v_ad,x
        sta v_sr,x
@nohr:
        ldy v_wptr,x
        lda wt_wave,y
        beq @whold
        cmp #$ff
        bne @wset
        lda wt_note,y
        sta v_wptr,x
        tay
        lda wt_wave,y
@wset:  sta v_wave,x
        lda wt_note,y
        sta v_noff,x
        iny
        tya
        sta v_wptr,x
@whold:
        lda v_pspd,x
        beq @pdone
        bmi @pneg
        clc
        adc v_pwlo,x
        sta v_pwlo,x
        lda v_pwhi,x
        adc #0
        sta v_pwhi,x
        ldy v_inst,x
        cmp ins_pmax,y
        bcc @pdone
        bcs @pflip
@pneg:  clc
        adc v_pwlo,x
        sta v_pwlo,x
        lda v_pwhi,x
        adc #$ff
        sta v_pwhi,x
        ldy v_inst,x
        cmp ins_pmin,y
        bcs @pdone
@pflip: lda v_pspd,x
        eor #$ff
        clc
        adc #1
        sta v_pspd,x
@pdone:
        lda v_sliding,x
        beq @sdone
        lda v_baselo,x
        cmp v_tgtlo,x
        lda v_basehi,x
        sbc v_tgthi,x
        bcs @sdown
        lda v_baselo,x
        clc
        adc v_slidelo,x
        sta v_baselo,x
        lda v_basehi,x
        adc v_slidehi,x
        sta v_basehi,x
        bcs @sreach
        lda v_baselo,x
        cmp v_tgtlo,x
        lda v_basehi,x
        sbc v_tgthi,x
        bcc @sdone
        bcs @sreach
@sdown: lda v_baselo,x
        sec
        sbc v_slidelo,x
        sta v_baselo,x
        lda v_basehi,x
        sbc v_slidehi,x
        sta v_basehi,x
        bcc @sreach
        lda v_tgtlo,x
        cmp v_baselo,x
        lda v_tgthi,x
        sbc v_basehi,x
        bcc @sdone
@sreach:
        lda v_tgtlo,x
        sta v_baselo,x
        lda v_tgthi,x
        sta v_basehi,x
        lda #0
        sta v_sliding,x
@sdone:
        lda v_vibcnt,x
        beq @vrun
        dec v_vibcnt,x
        jmp @vdone
@vrun:  lda v_vsteplo,x
        ora v_vstephi,x
        beq @vdone
        ldy v_inst,x
        lda v_vibphase,x
        cmp ins_vs1,y
        bcc @vup
        cmp ins_vs3,y
        bcs @vup
        lda v_viblo,x
        sec
        sbc v_vsteplo,x
        sta v_viblo,x
        lda v_vibhi,x
        sbc v_vstephi,x
        sta v_vibhi,x
        jmp @vph
@vup:   lda v_viblo,x
        clc
        adc v_vsteplo,x
        sta v_viblo,x
        lda v_vibhi,x
        adc v_vstephi,x
        sta v_vibhi,x
@vph:   inc v_vibphase,x
        lda v_vibphase,x
        cmp ins_vs4,y
        bcc @vdone
        lda #0
        sta v_vibphase,x
@vdone:
        lda v_noff,x
        beq @fbase
        bmi @fabs
        cmp #$40                    ; 7-bit signed semitone offset
        bcc @frel
        ora #$80
@frel:  clc
        adc v_note,x
        cmp #96
        bcc @fidx
        lda #95
        bne @fidx
@fabs:  and #$7f
@fidx:  tay
        lda freq_lo,y
        sta flo
        lda freq_hi,y
        sta fhi
        jmp @fwrite
@fbase: lda v_baselo,x
        clc
        adc v_viblo,x
        sta flo
        lda v_basehi,x
        adc v_vibhi,x
        sta fhi
@fwrite:
        ldy sidoff,x
        lda flo
        sta SID+0,y
        lda fhi
        sta SID+1,y
        lda v_pwlo,x
        sta SID+2,y
        lda v_pwhi,x
        sta SID+3,y
        lda v_ad,x
        sta SID+5,y
        lda v_sr,x
        sta SID+6,y
        lda v_wave,x
        and v_gatemask,x
        sta SID+4,y
        rts

;------------------------------------------------------------------------------------------
; Filter program: rows of set (mode, resonance, cutoff), sweep (frames, signed delta),
; jump and end. Runs once per frame and writes the four filter registers.
filter_frame:
        lda f_pos
        beq @fout
        lda f_cnt
        bne @sweep
        ldy f_pos
        lda ft_a,y
        beq @fstop
        cmp #$ff
        bne @f1
        lda ft_b,y
        sta f_pos
        tay
        lda ft_a,y
@f1:    cmp #$80
        bne @fsw
        lda ft_b,y
        sta f_res
        lda ft_c,y
        sta f_mode
        lda ft_d,y
        sta f_cuthi
        lda #0
        sta f_cutlo
        inc f_pos
        jmp @fout
@fsw:   sta f_cnt
        lda ft_b,y
        sta f_dlo
        lda ft_c,y
        sta f_dhi
        inc f_pos
@sweep: lda f_cutlo
        clc
        adc f_dlo
        sta f_cutlo
        lda f_cuthi
        adc f_dhi
        sta f_cuthi
        dec f_cnt
        jmp @fout
@fstop: sta f_pos
@fout:  lda m_vol
        cmp m_voltgt
        beq @vol
        ldy m_volrate
        beq @vjump
        dec m_volcnt
        bne @vol
        sty m_volcnt
        bcc @vup                    ; carry from the compare: below the target
        dec m_vol
        bcs @vol
@vup:   inc m_vol
        bcc @vol
@vjump: lda m_voltgt
        sta m_vol
@vol:   lda f_cutlo
        lsr
        lsr
        lsr
        lsr
        lsr
        sta SID+21
        lda f_cuthi
        sta SID+22
        lda f_res
        sta SID+23
        lda f_mode
        ora m_vol
        sta SID+24
        rts

;------------------------------------------------------------------------------------------
        .segment "RODATA"
sidoff: .byte 0, 7, 14

; PAL frequency register values for C-0 .. B-7 (985248 Hz clock), plus a guard entry so
; the vibrato's semitone step of the top note stays in the table.
freq_lo:
        .lobytes $0116,$0127,$0139,$014b,$015f,$0174,$018a,$01a1,$01ba,$01d4,$01f0,$020e
        .lobytes $022d,$024e,$0271,$0296,$02be,$02e7,$0314,$0342,$0374,$03a9,$03e0,$041b
        .lobytes $045a,$049c,$04e2,$052d,$057b,$05cf,$0627,$0685,$06e8,$0751,$07c1,$0837
        .lobytes $08b4,$0938,$09c4,$0a59,$0af7,$0b9d,$0c4e,$0d0a,$0dd0,$0ea2,$0f81,$106d
        .lobytes $1167,$1270,$1389,$14b2,$15ed,$173b,$189c,$1a13,$1ba0,$1d45,$1f02,$20da
        .lobytes $22ce,$24e0,$2711,$2964,$2bda,$2e76,$3139,$3426,$3740,$3a89,$3e04,$41b4
        .lobytes $459c,$49c0,$4e23,$52c8,$57b4,$5ceb,$6272,$684c,$6e80,$7512,$7c08,$8368
        .lobytes $8b39,$9380,$9c45,$a590,$af68,$b9d6,$c4e3,$d099,$dd00,$ea24,$f810,$ffff
        .lobytes $ffff
freq_hi:
        .hibytes $0116,$0127,$0139,$014b,$015f,$0174,$018a,$01a1,$01ba,$01d4,$01f0,$020e
        .hibytes $022d,$024e,$0271,$0296,$02be,$02e7,$0314,$0342,$0374,$03a9,$03e0,$041b
        .hibytes $045a,$049c,$04e2,$052d,$057b,$05cf,$0627,$0685,$06e8,$0751,$07c1,$0837
        .hibytes $08b4,$0938,$09c4,$0a59,$0af7,$0b9d,$0c4e,$0d0a,$0dd0,$0ea2,$0f81,$106d
        .hibytes $1167,$1270,$1389,$14b2,$15ed,$173b,$189c,$1a13,$1ba0,$1d45,$1f02,$20da
        .hibytes $22ce,$24e0,$2711,$2964,$2bda,$2e76,$3139,$3426,$3740,$3a89,$3e04,$41b4
        .hibytes $459c,$49c0,$4e23,$52c8,$57b4,$5ceb,$6272,$684c,$6e80,$7512,$7c08,$8368
        .hibytes $8b39,$9380,$9c45,$a590,$af68,$b9d6,$c4e3,$d099,$dd00,$ea24,$f810,$ffff
        .hibytes $ffff

;------------------------------------------------------------------------------------------
; Player state. Kept in the file (not a bss segment) so every byte the tune uses is part of
; its image; init clears it.
        .segment "DATA"
vars_begin:
tickcnt:    .res 1
tempoflip:  .res 1
evbyte:     .res 1
evdur:      .res 1
flo:        .res 1
fhi:        .res 1
f_pos:      .res 1
f_cnt:      .res 1
f_cutlo:    .res 1
f_cuthi:    .res 1
f_dlo:      .res 1
f_dhi:      .res 1
f_res:      .res 1
f_mode:     .res 1
m_vol:      .res 1
m_voltgt:   .res 1
m_volrate:  .res 1
m_volcnt:   .res 1
v_ticks:    .res 3
v_hr:       .res 3
v_ordpos:   .res 3
v_rep:      .res 3
v_curpat:   .res 3
v_trans:    .res 3
v_patlo:    .res 3
v_pathi:    .res 3
v_patpos:   .res 3
v_inst:     .res 3
v_note:     .res 3
v_slidenext: .res 3
v_sliding:  .res 3
v_slidelo:  .res 3
v_slidehi:  .res 3
v_tgtlo:    .res 3
v_tgthi:    .res 3
v_baselo:   .res 3
v_basehi:   .res 3
v_vsteplo:  .res 3
v_vstephi:  .res 3
v_viblo:    .res 3
v_vibhi:    .res 3
v_vibphase: .res 3
v_vibcnt:   .res 3
v_wptr:     .res 3
v_wave:     .res 3
v_noff:     .res 3
v_pwlo:     .res 3
v_pwhi:     .res 3
v_pspd:     .res 3
v_ad:       .res 3
v_sr:       .res 3
v_gatemask: .res 3
vars_end:
